// The game's side of the link to the hosting page: commands from the browser control, texts
// to it (8 bytes per message), the page's play clock and the page pause and mute.
#pragma once
#include <cstdint>

#include "task.h"

// HostCommand: the first parameter of a WM_USER message from the control.
constexpr int kGameMenu = 1;
constexpr int kMuteOn = 2;
constexpr int kMuteOff = 3;
constexpr int kPauseOn = 4;
constexpr int kPauseOff = 5;
constexpr int kGameContinue = 6;
constexpr int kGameStart = 7;
constexpr int kRestartGame = 8;
constexpr int kSessionStart = 9;
constexpr int kCustomReturn = 10;

constexpr int kTextRelayChunk = 8;                   // bytes per message to the control
constexpr int kTextRelayBufferSize = 1024;           // the control's buffer, terminator included
constexpr int kScoreTextSize = 256;                  // score texts are built in a buffer of this size
constexpr uint32_t kScoreBroadcastIntervalMs = 1000; // at most one score change a second

// The page's play time: stopped during page pauses and the game's own pauses.
extern TClock gHostClock;

// Switches the link on (the "-orvex" option); without it everything here does nothing.
void HostLinkEnable();
bool HostLinkIsEnabled();
// A WM_USER message from the control (the second parameter is not read).
void HostOnCommand(uint32_t code, uint64_t unused);
// Sends the text over the relay, then starts a page pause when asked, then the mute rule.
// Texts that do not fit the control's buffer are refused with a log line.
bool HostSendText(const char* text, bool pauseAfter);

void HostSendScoreSubmit(long score);
// Sends only a changed score, and at most once a second.
void HostSendScoreBroadcast(long score);
void HostSendGameBreak();
void HostSendGameReady(const char* mode);
// Sends once per run.
void HostSendSessionReady();
void HostSendCustomEvent();
void HostSendGameEnd();

// The game's own pause (level paused, a dialog over the level).
void HostSetGamePaused(bool paused);
// Read and clear.
bool HostMenuRequested();
bool HostRestartRequested();
bool HostIsPaused();
// Milliseconds the page has held the game: finished pauses plus the running one.
uint32_t HostGetPausedTime();
// The mute rule: silent while the page mutes, the game pauses or the game has not started.
void HostUpdateMute();

// The player's master volume: while the page's mute is applied it only changes the volume
// that the mute will give back, so the two mutes never undo each other.
void HostSetMasterVolume(float volume);
// True while the mute rule holds the master volume at 0.
bool HostMuteApplied();

// Forgets every state and switches the link off (tests).
void HostLinkReset();
