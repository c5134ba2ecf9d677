// The host page link.
#include "hostlink.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <cstring>

#include "bytereader.h"
#include "debug.h"
#include "enginehub.h"
#include "soundmanager.h"
#include "sys/clock.h"
#include "sys/window.h"

// Measures play time for the score messages; it stands still while the host or the game is paused.
TClock gHostClock;

namespace {

struct THostState {
    bool sessionReadySent = false;
    bool menuRequested = false;
    bool restartRequested = false;
    bool hostMuted = false;
    bool muteApplied = false;
    // Holds the volume to restore, and has meaning only while muteApplied is set.
    float savedVolume = 0.0f;
    // Independent of gamePaused: the clock may run only when both are false.
    bool hostPaused = false;
    uint32_t pauseStart = 0;
    // Sum of finished pauses; HostGetPausedTime adds the one still running.
    uint32_t pausedTotal = 0;
    bool gameStarted = false;
    bool gamePaused = false;
    uint32_t lastBroadcastTime = 0;
    long lastBroadcastScore = 0;
    int breakCount = 0;
};

THostState gHost;
// GetTime may be asked from any thread: the switch and the pause clock are guarded.
std::atomic<bool> gLinkOn{false};
// Covers hostPaused, pauseStart and pausedTotal, which must change together for HostGetPausedTime
// to give a consistent sum.
std::mutex gPauseMutex;

// The tick count: the same monotonic source as the platform clock.
uint32_t TickCount()
{
    return sys::TimeMs();
}

void HostPauseBegin()
{
    // A repeated pause must not overwrite pauseStart, or the time already waited would be lost.
    if (gHost.hostPaused) return;
    {
        std::lock_guard lock(gPauseMutex);
        gHost.hostPaused = true;
        gHost.pauseStart = TickCount();
    }
    // A paused game has already stopped the clock.
    if (!gHost.gamePaused) gHostClock.Stop();
}

void HostPauseEnd()
{
    if (!gHost.hostPaused) return;
    {
        std::lock_guard lock(gPauseMutex);
        gHost.hostPaused = false;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        gHost.pausedTotal += TickCount() - gHost.pauseStart;
        gHost.pauseStart = 0;
    }
    // If the game is still paused itself, HostSetGamePaused starts the clock later.
    if (!gHost.gamePaused) gHostClock.Start();
}

TSoundManager* SoundManager()
{
    TEngineHub* platform = GetHub();
    return platform ? platform->GetSoundManager() : nullptr;
}

float MasterVolume()
{
    TSoundManager* sound = SoundManager();
    return sound ? sound->GetVolume(-1) : 0.0f;
}

void SetMasterVolume(float volume)
{
    if (TSoundManager* sound = SoundManager()) sound->SetMasterVolume(volume);
}

void SendCall(const char* text, bool pauseAfter)
{
    if (!gLinkOn) return;
    HostSendText(text, pauseAfter);
}

} // namespace

void HostLinkEnable()
{
    gLinkOn = true;
}

bool HostLinkIsEnabled()
{
    return gLinkOn;
}

void HostOnCommand(uint32_t code, uint64_t unused)
{
    (void)unused;
    if (!gLinkOn) return;
    switch (code) {
        case kGameMenu: gHost.menuRequested = true; break;
        case kMuteOn: gHost.hostMuted = true; break;
        case kMuteOff: gHost.hostMuted = false; break;
        case kPauseOn: HostPauseBegin(); break;
        // Each of these four commands ends a host pause and does nothing when there is none.
        case kPauseOff:
        case kGameContinue:
        case kSessionStart:
        case kCustomReturn: HostPauseEnd(); break;
        case kGameStart:
            gHost.gameStarted = true;
            gHost.lastBroadcastTime = 0;
            gHost.lastBroadcastScore = 0;
            // Cleared before HostPauseEnd, which would otherwise leave the clock alone.
            gHost.gamePaused = false;
            gHostClock.Reset();
            gHostClock.Start();
            HostPauseEnd();
            gHost.breakCount = 0;
            break;
        case kRestartGame: gHost.restartRequested = true; break;
        default: DebugLog("HostOnCommand: unknown command %u ignored", code); break;
    }
    // Commands may have changed hostMuted or gameStarted, and both decide whether sound is heard.
    HostUpdateMute();
}

bool HostSendText(const char* text, bool pauseAfter)
{
    if (!gLinkOn || text == nullptr) return false;
    size_t length = std::strlen(text);
    // The terminator travels too, so it counts against the relay buffer.
    if (length + 1 > static_cast<size_t>(kTextRelayBufferSize)) {
        DebugLog("HostSendText: text of %zu bytes refused (at most %d)", length, kTextRelayBufferSize - 1);
        return false;
    }
    TEngineHub* platform = GetHub();
    uint64_t host = platform ? platform->GetParentWindow() : 0;
    bool sent = true;
    uint8_t chunk[kTextRelayChunk] = {};
    int used = 0;
    // Runs up to and including the terminator and posts whenever the chunk is full or the text
    // ends. With eight-byte chunks, ten characters and the terminator make two messages, the
    // second holding three bytes and zero padding.
    for (size_t i = 0; i <= length; ++i) {
        chunk[used++] = static_cast<uint8_t>(text[i]);
        if (used < kTextRelayChunk && i < length) continue;
        uint32_t first = ReadU32LE(chunk);
        uint32_t second = ReadU32LE(chunk + 4);
        // A lost message or an absent host window is not detected: the post simply fails.
        if (host == 0 || !sys::GetWindowSystem()->PostMessage(host, sys::kWmUser, first, second)) sent = false;
        // Clearing the chunk keeps bytes of the previous message out of a short last one.
        std::memset(chunk, 0, sizeof chunk);
        used = 0;
    }
    // The pause begins after the text is posted, and also when posting failed.
    if (pauseAfter) HostPauseBegin();
    HostUpdateMute();
    return sent;
}

void HostSendScoreSubmit(long score)
{
    if (!gLinkOn) return;
    char text[kScoreTextSize];
    std::snprintf(text, sizeof text, "ScoreSubmit(\"<game><score>%ld</score><time>%ld</time></game>\")", score,
                  static_cast<long>(gHostClock.GetTime() / 1000));
    SendCall(text, false);
}

void HostSendScoreBroadcast(long score)
{
    if (!gLinkOn) return;
    uint32_t now = TickCount();
    // An unchanged score or one that comes too soon is dropped, not queued; a later call has to
    // bring it. After a game start the remembered score is 0, so a score of 0 is not sent.
    if (score == gHost.lastBroadcastScore || now - gHost.lastBroadcastTime < kScoreBroadcastIntervalMs) return;
    gHost.lastBroadcastScore = score;
    gHost.lastBroadcastTime = now;
    char text[kScoreTextSize];
    std::snprintf(text, sizeof text, "ScoreBroadcast(\"<game><score>%ld</score><time>%ld</time></game>\")", score,
                  static_cast<long>(gHostClock.GetTime() / 1000));
    SendCall(text, false);
}

void HostSendGameBreak()
{
    if (!gLinkOn) return;
    // Counted before sending, so the first break of a game is number 1.
    ++gHost.breakCount;
    char text[kScoreTextSize];
    std::snprintf(text, sizeof text, "GameBreak(\"<data><breakpoint>%d</breakpoint></data>\")", gHost.breakCount);
    SendCall(text, true);
}

void HostSendGameReady(const char* mode)
{
    if (!gLinkOn) return;
    TString text = TString::FormatString("GameReady(\"<data><mode>%s</mode></data>\")", mode ? mode : "");
    SendCall(text.CStr(), true);
}

void HostSendSessionReady()
{
    // Goes out once, until HostLinkReset clears the flag.
    if (!gLinkOn || gHost.sessionReadySent) return;
    gHost.sessionReadySent = true;
    SendCall("SessionReady(\"<data></data>\")", true);
}

void HostSendCustomEvent()
{
    SendCall("CustomEvent(\"<gamedata>CustomEvent</gamedata>\")", false);
}

void HostSendGameEnd()
{
    if (!gLinkOn) return;
    // Cleared before the call because HostSendText updates the mute, which silences the game once
    // it is no longer started.
    gHost.gameStarted = false;
    SendCall("GameEnd(\"<gamedata></gamedata>\")", true);
}

void HostSetGamePaused(bool paused)
{
    if (!gLinkOn || paused == gHost.gamePaused) return;
    gHost.gamePaused = paused;
    // During a host pause only the flag is recorded; HostPauseEnd reads it to decide whether the
    // clock may start again.
    if (gHost.hostPaused) return;
    if (paused) {
        gHostClock.Stop();
    } else {
        gHostClock.Start();
    }
}

bool HostMenuRequested()
{
    // Reading consumes the request, so each one is reported once. With the link off it is
    // discarded.
    bool requested = gLinkOn && gHost.menuRequested;
    gHost.menuRequested = false;
    return requested;
}

bool HostRestartRequested()
{
    bool requested = gLinkOn && gHost.restartRequested;
    gHost.restartRequested = false;
    return requested;
}

bool HostIsPaused()
{
    return gLinkOn && gHost.hostPaused;
}

uint32_t HostGetPausedTime()
{
    if (!gLinkOn) return 0;
    std::lock_guard lock(gPauseMutex);
    uint32_t total = gHost.pausedTotal;
    if (gHost.hostPaused) total += TickCount() - gHost.pauseStart;
    return total;
}

void HostUpdateMute()
{
    if (!gLinkOn) return;
    // Sound is off for any of three reasons: the host muted it, the game is paused, or no game has
    // started.
    if (gHost.hostMuted || gHost.gamePaused || !gHost.gameStarted) {
        // Saving again while muted would replace the player's volume with 0.
        if (gHost.muteApplied) return;
        gHost.savedVolume = MasterVolume();
        SetMasterVolume(0.0f);
        gHost.muteApplied = true;
        return;
    }
    if (!gHost.muteApplied) return;
    SetMasterVolume(gHost.savedVolume);
    gHost.muteApplied = false;
    gHost.savedVolume = 0.0f;
}

void HostSetMasterVolume(float volume)
{
    if (gLinkOn && gHost.muteApplied) {
        // While muted, a new volume is only stored; HostUpdateMute applies it when the mute ends.
        gHost.savedVolume = volume;
        return;
    }
    SetMasterVolume(volume);
}

bool HostMuteApplied()
{
    return gLinkOn && gHost.muteApplied;
}

void HostLinkReset()
{
    // Switched off first, so calls that test the link return early while the state is replaced.
    gLinkOn = false;
    {
        std::lock_guard lock(gPauseMutex);
        gHost = THostState{};
    }
    gHostClock.Reset();
}
