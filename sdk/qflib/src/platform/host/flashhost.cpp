/*
 * Provides the movie interface where no movie can be shown: Play and the property calls report
 * failure, and nothing ever counts as playing. Stop, which the destructor also runs, still clears
 * the window manager's movie flag.
 */
#include "flashhost.h"

#include <atomic>

#include "debug.h"
#include "enginehub.h"
#include "windowmanager.h"

namespace {
std::atomic<bool> gUnsupportedLogged{false};
} // namespace

TFlashHost::TFlashHost(const char* moviePath) : mMoviePath(moviePath ? moviePath : "") {}

TFlashHost::~TFlashHost()
{
    Stop();
}

bool TFlashHost::Play(bool loop)
{
    (void)loop;
    // exchange returns the old value, so one call logs even if several hosts or threads get here
    // together.
    if (!gUnsupportedLogged.exchange(true)) DebugLog("TFlashHost: movies are not supported on this platform");
    return false;
}

bool TFlashHost::IsPlaying()
{
    return false;
}

void TFlashHost::Stop()
{
    // The hub or its window manager may be absent, and then there is no flag to clear.
    TEngineHub* platform = GetHub();
    if (platform != nullptr && platform->GetWindowManager() != nullptr)
        platform->GetWindowManager()->SetMoviePlaying(false);
}

bool TFlashHost::SetProperty(const char* name, const char* text)
{
    (void)name;
    (void)text;
    return false;
}

bool TFlashHost::SetProperty(const char* name, bool value)
{
    (void)name;
    (void)value;
    return false;
}

bool TFlashHost::SetProperty(const char* name, int value)
{
    (void)name;
    (void)value;
    return false;
}

bool TFlashHost::GetProperty(const char* name, bool* boolValue, int* intValue)
{
    (void)name;
    (void)boolValue;
    (void)intValue;
    return false;
}
