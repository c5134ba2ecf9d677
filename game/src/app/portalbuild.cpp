/*
 * Lets the user-interface script adapt the screens to the page around the game. Options are
 * matched against the stored command line, and the windows concerned are found by name, then
 * hidden or updated. SetGameCommandLine has to run first: until then the token list is empty and
 * options read as absent. The window manager is looked up again at each call, and a missing
 * manager or window is skipped.
 */
#include "app/portalbuild.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "button.h"
#include "hostlink.h"
#include "modalwindow.h"
#include "platform.h"
#include "scriptbinding.h"
#include "stringtable.h"
#include "text.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/fullscreenwindow.h"

namespace {
// The command line's whole tokens: options are matched as tokens, never inside an address.
std::vector<std::string> gTokens;

TWindowManager* Manager()
{
    TPlatform* platform = GetPlatform();
    return platform != nullptr ? platform->GetWindowManager() : nullptr;
}

TWindow* FindUnder(TWindow* window, const char* name)
{
    return window != nullptr ? window->FindChild(name, kAnyDepth) : nullptr;
}

void Hide(TWindow* window)
{
    if (window != nullptr)
        window->SetVisible(false);
}

// Hides the named window under the root and, when asked, the one under the top modal window.
void HideNamed(const char* name, bool underTopModal)
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
    // The root and the top modal window are searched separately, and each search hides at most one
    // window.
    Hide(FindUnder(manager->GetRoot(), name));
    if (underTopModal)
        Hide(FindUnder(manager->GetTopModal(), name));
}
}  // namespace

void SetGameCommandLine(const char* commandLine)
{
    gTokens = SplitCommandLine(commandLine);
}

bool CommandLineHas(const char* text)
{
    const std::vector<std::string> words = SplitCommandLine(text);
    // std::search finds an empty sequence at the very start, so without this test an empty text
    // would count as present whenever tokens are stored.
    if (words.empty())
        return false;
    // Words must match whole and side by side: "-anon 1" is found in "-anon 1 -orvex" but not in
    // "-anon 12".
    const auto found = std::search(gTokens.begin(), gTokens.end(), words.begin(), words.end());
    return found != gTokens.end();
}

bool CommandLineUrl(std::string* url)
{
    const size_t prefix = std::strlen(kUrlOption);
    for (const std::string& token : gTokens) {
        // For "-url=abc" the caller gets "abc". A bare "-url=" also counts as found and gives an
        // empty text; url is left untouched when no token matches.
        if (token.compare(0, prefix, kUrlOption) != 0)
            continue;
        *url = token.substr(prefix);
        return true;
    }
    return false;
}

int HiscoreModeFromCommandLine(int mode)
{
    if (CommandLineHas("-anon 1"))
        return 1;
    if (CommandLineHas("-anon 2"))
        return 2;
    return mode;
}

void DownloadGame()
{
    // This option comes first: the host gets an event and no browser opens, even with "-url="
    // present. Otherwise "-url=" is preferred to the string table's address.
    if (CommandLineHas(kOrvexOption)) {
        HostSendCustomEvent();
        return;
    }
    TPlatform* platform = GetPlatform();
    if (platform == nullptr)
        return;
    std::string url;
    if (CommandLineUrl(&url)) {
        platform->OpenBrowser(url.c_str());
        return;
    }
    if (platform->GetStringTable() != nullptr)
        platform->OpenBrowser(platform->GetStringTable()->GetString(TString("downloadurl")).CStr());
}

void CheckDownloadButton()
{
    std::string url;
    // The button stays only with a usable "-url=" option; both a missing option and "-url=disable"
    // hide it.
    if (CommandLineUrl(&url) && url != kUrlDisabled)
        return;
    HideNamed("download", true);
}

void HideDownloads()
{
    if (CommandLineHas(kKintraOption))
        HideNamed("download", false);
}

bool KintraBuild()
{
    return CommandLineHas(kKintraOption);
}

bool OrvexBuild()
{
    return CommandLineHas(kOrvexOption);
}

void HideTryAgain()
{
    if (CommandLineHas(kOrvexOption))
        HideNamed("tryagain", true);
}

void SetVersion()
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
    TText* text = CastToText(FindUnder(manager->GetTopModal(), "version"));
    // The platform needs no test here, since Manager gives a window manager only when there is a
    // platform.
    if (text != nullptr)
        text->SetText(TString("v") + GetPlatform()->GetVersion());
}

void UpdateMute()
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
    // Without an application object the sound counts as on, so "soundon" is the button that gets
    // checked.
    const bool muted = TGameApp::Get() != nullptr && TGameApp::Get()->IsMuted();
    TButton* button = CastToButton(FindUnder(manager->GetTopModal(), muted ? "soundoff" : "soundon"));
    if (button != nullptr)
        button->SetChecked(true);
}

void SendGameBreakMessage()
{
    HostSendGameBreak();
}

void SendGameDoneMessage()
{
    HostSendGameEnd();
}

void RegisterPortalFunctions(lua_State* state)
{
    // These are free functions with no object behind them, so they do not depend on the
    // application object's lifetime.
    LuaBindFunction(state, "DownloadGame", &DownloadGame);
    LuaBindFunction(state, "CheckDownloadButton", &CheckDownloadButton);
    LuaBindFunction(state, "HideDownloads", &HideDownloads);
    LuaBindFunction(state, "KintraBuild", &KintraBuild);
    LuaBindFunction(state, "OrvexBuild", &OrvexBuild);
    LuaBindFunction(state, "HideTryAgain", &HideTryAgain);
    LuaBindFunction(state, "SetVersion", &SetVersion);
    LuaBindFunction(state, "UpdateMute", &UpdateMute);
    LuaBindFunction(state, "SendGameBreakMessage", &SendGameBreakMessage);
    LuaBindFunction(state, "SendGameDoneMessage", &SendGameDoneMessage);
}
