// The page link's part of the user interface: script functions for download and try-again
// buttons, the version label, the mute buttons and the break and end notifications. They read
// the process's command line by whole tokens.
#pragma once
#include <string>

struct lua_State;

constexpr const char kUrlOption[] = "-url=";
constexpr const char kOrvexOption[] = "-orvex";
constexpr const char kKintraOption[] = "-kintra";
constexpr const char kUrlDisabled[] = "disable";

// Keeps the command line's tokens for the run; null gives none.
void SetGameCommandLine(const char* commandLine);
// True when the words of text stand on the command line as consecutive whole tokens.
bool CommandLineHas(const char* text);
// The rest of the first token that begins with "-url="; false without one.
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
