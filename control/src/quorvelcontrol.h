// The browser control: forwards the page's commands to its game and runs the game's page
// calls in the page.
#pragma once

#include "controlwindow.h"
#include "gamecommandline.h"
#include "gamelauncher.h"
#include "hostchannel.h"
#include "pagerelay.h"
#include "quorvelctl.h"

#include <string>

namespace quorvelctl {

// The command codes the game understands.
enum EHostCommand : uint32_t {
    kGameMenu = 1,
    kMuteOn = 2,
    kMuteOff = 3,
    kPauseOn = 4,
    kPauseOff = 5,
    kGameContinue = 6,
    kGameStart = 7,
    kRestartGame = 8,
    kSessionStart = 9,
    kCustomReturn = 10,
};

constexpr const char* kStatusLoading = "Loading Quorvel...";
constexpr const char* kStatusCannotRun = "Sorry, the game cannot run.";

struct TLaunchSettings {
    std::string mGameProgram; // absolute path of the game program
    int mStopTimeoutMs = kStopGameTimeoutMs;
};

class CQuillfenQuorvelControl final : public IQuillfenQuorvelControl,
                                      public com::IPersistPropertyBag,
                                      public com::IOleObject,
                                      public com::IOleWindow,
                                      public com::IObjectSafety,
                                      public com::IMessageSource {
public:
    explicit CQuillfenQuorvelControl(TLaunchSettings settings);
    CQuillfenQuorvelControl(const CQuillfenQuorvelControl&) = delete;
    CQuillfenQuorvelControl& operator=(const CQuillfenQuorvelControl&) = delete;

    // IUnknown, shared by every interface of the control.
    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // IDispatch: the eleven methods by name and by id.
    com::HRESULT GetIDsOfNames(const char16_t* name, int32_t* dispId) override;
    com::HRESULT Invoke(int32_t dispId, const com::TVariant* args, uint32_t argCount, com::TVariant* result) override;

    // IQuillfenQuorvelControl: each posts its command code to the game; all succeed.
    com::HRESULT GameContinue(com::BSTR xml) override;
    com::HRESULT GameMenu() override;
    com::HRESULT MuteOn() override;
    com::HRESULT MuteOff() override;
    com::HRESULT PauseOn() override;
    com::HRESULT PauseOff() override;
    com::HRESULT GameStart() override;
    com::HRESULT RestartGame() override;
    com::HRESULT SessionStart() override;
    com::HRESULT LoadGame() override;
    com::HRESULT CustomReturn(com::BSTR xml) override;

    // IPersist, IPersistPropertyBag: the page's parameters.
    com::HRESULT GetClassID(com::TGuid* classId) override;
    com::HRESULT InitNew() override;
    com::HRESULT Load(com::IPropertyBag* bag, com::IErrorLog* errorLog) override;
    com::HRESULT Save(com::IPropertyBag* bag, bool clearDirty, bool saveAll) override;

    // IOleObject: the client site, in-place activation and closing.
    com::HRESULT SetClientSite(com::IOleClientSite* site) override;
    com::HRESULT GetClientSite(com::IOleClientSite** site) override;
    com::HRESULT DoVerb(int32_t verb, com::IOleClientSite* site, com::WindowHandle parent,
                        const com::TRect* rect) override;
    com::HRESULT Close() override;

    // IOleWindow
    com::HRESULT GetWindow(com::WindowHandle* window) override;

    // IObjectSafety: every request is accepted.
    com::HRESULT GetInterfaceSafetyOptions(const com::TGuid& iid, uint32_t* supported, uint32_t* enabled) override;
    com::HRESULT SetInterfaceSafetyOptions(const com::TGuid& iid, uint32_t mask, uint32_t enabled) override;

    // IMessageSource: the page thread's loop waits on this and then dispatches.
    int GetWaitFd() override;
    com::HRESULT DispatchMessages() override;

    // Creates the control's window; the first creation starts the game. Returns the window.
    com::WindowHandle CreateControlWindow(com::WindowHandle parent, const com::TRect& rect);
    // Tells the game to quit and waits for it to end (within the time limit); idempotent.
    void StopGame();
    // Whether the control serves the second portal (adds -kintra); off unless set.
    void SetSecondPortal(bool on) { mSecondPortal = on; }
    // The parameters as the page's bag gave them.
    const TControlParams& Params() const { return mParams; }
    // True once the launcher has seen the game end (or fail to start).
    bool HasGameEnded() const { return mLauncher.HasGameEnded(); }
    // The text painted while the game does not cover the window.
    static const char* StatusText(bool gameEnded) { return gameEnded ? kStatusCannotRun : kStatusLoading; }

private:
    ~CQuillfenQuorvelControl();
    void PostCommand(uint32_t code);
    void ReadChannel();
    void CloseChannel();
    void RunPageScript(const std::string& text);
    void WakeFromLauncher();

    com::TRefCount mRefs;
    TLaunchSettings mSettings;
    TControlParams mParams;
    com::TComPtr<com::IOleClientSite> mSite;
    TControlWindow mWindow;
    THostChannel mChannel;
    TPageRelay mRelay;
    TGameLauncher mLauncher;
    bool mLauncherStarted = false;
    bool mSecondPortal = false;
    bool mStopped = false;
    int mEpollFd = -1;
    int mWakeFd = -1; // the launcher's "repaint" reaches the page thread through this
};

} // namespace quorvelctl
