#include "app/portalbuild.h"

#include <cstring>

#include "button.h"
#include "app/gameapp.h"
#include "screens/fullscreenwindow.h"
#include "hostlink.h"
#include "modalwindow.h"
#include "platform.h"
#include "scriptbinding.h"
#include "stringtable.h"
#include "text.h"
#include "windowmanager.h"

namespace {
const char* gCommandLine = nullptr;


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
    Hide(FindUnder(manager->GetRoot(), name));
    if (underTopModal)
        Hide(FindUnder(manager->GetTopModal(), name));
}
}  // namespace

void SetGameCommandLine(const char* commandLine)
{
    gCommandLine = commandLine;
}

const char* GetGameCommandLine()
{
    return gCommandLine != nullptr ? gCommandLine : "";
}

bool CommandLineHas(const char* text)
{
    return std::strstr(GetGameCommandLine(), text) != nullptr;
}

bool CommandLineUrl(std::string* url)
{
    const char* start = std::strstr(GetGameCommandLine(), kUrlOption);
    if (start == nullptr)
        return false;
    start += std::strlen(kUrlOption);
    const char* end = std::strchr(start, ' ');
    *url = end != nullptr ? std::string(start, end) : std::string(start);
    return true;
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
    if (CommandLineHas("-orvex")) {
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
    if (CommandLineUrl(&url) && url != kUrlDisabled)
        return;
    HideNamed("download", true);
}

void HideDownloads()
{
    if (CommandLineHas("-kintra"))
        HideNamed("download", false);
}

bool KintraBuild()
{
    return CommandLineHas("-kintra");
}

bool OrvexBuild()
{
    return CommandLineHas("-orvex");
}

void HideTryAgain()
{
    if (CommandLineHas("-orvex"))
        HideNamed("tryagain", true);
}

void SetVersion()
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
    TText* text = CastToText(FindUnder(manager->GetTopModal(), "version"));
    if (text != nullptr)
        text->SetText(TString("v") + GetPlatform()->GetVersion());
}

void UpdateMute()
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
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
