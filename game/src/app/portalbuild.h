// The page link's part of the user interface: script functions for download and try-again
// buttons, the version label, the mute buttons and the break and end notifications. They read
// the process's command line as plain text.
#pragma once
#include <string>

struct lua_State;

constexpr const char kUrlOption[] = "-url=";
constexpr const char kUrlDisabled[] = "disable";

// Keeps the command line for the run (not copied: the engine holds it for the whole process).
void SetGameCommandLine(const char* commandLine);
const char* GetGameCommandLine();
// Plain substring search of the whole command line.
bool CommandLineHas(const char* text);
// The text after "-url=" up to the first blank or the end; false without "-url=".
bool CommandLineUrl(std::string* url);
// 1 with "-anon 1", else 2 with "-anon 2", else the mode given.
int HiscoreModeFromCommandLine(int mode);

void DownloadGame();
void CheckDownloadButton();
void HideDownloads();
bool KintraBuild();
bool OrvexBuild();
void HideTryAgain();
void SetVersion();
void UpdateMute();
void SendGameBreakMessage();
void SendGameDoneMessage();

// Publishes the ten functions above as globals of the script, in that order.
void RegisterPortalFunctions(lua_State* state);
