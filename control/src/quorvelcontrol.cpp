/*
 * Connects a page's COM calls to a game running in its own process. Page methods become command
 * records on the channel; words coming back are joined into texts by the relay, and those that
 * pass the page-call check are run as script in the page. The first window creation also starts
 * the game, with the parameters loaded by then. One epoll descriptor gathers the launcher's
 * wake-ups, the channel and the window connection, and the host's loop calls `DispatchMessages`
 * when it becomes ready. `StopGame` is final: no game is started after it.
 */
#include "quorvelcontrol.h"
#include "module.h"
#include "pagescriptcall.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorvelctl {
namespace {

struct TMethodName {
    const char* mName;
    int32_t mDispId;
};

// Serves name lookup only. A new method also needs its case in `Invoke`, or its id would be found
// and then refused.
constexpr TMethodName kMethods[] = {
    {"GameContinue", kDispGameContinue}, {"GameMenu", kDispGameMenu},
    {"MuteOn", kDispMuteOn},             {"MuteOff", kDispMuteOff},
    {"PauseOn", kDispPauseOn},           {"PauseOff", kDispPauseOff},
    {"GameStart", kDispGameStart},       {"RestartGame", kDispRestartGame},
    {"SessionStart", kDispSessionStart}, {"LoadGame", kDispLoadGame},
    {"CustomReturn", kDispCustomReturn},
};

// Folds ASCII letters only, which is enough for the names in `kMethods`, and does not depend on
// the locale.
char16_t FoldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameNameNoCase(const char16_t* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (FoldCase(*a) != FoldCase(static_cast<char16_t>(static_cast<unsigned char>(*b))))
            return false;
    // The loop stops at the shorter name, so both must have ended here; otherwise "MuteO" would
    // match "MuteOn".
    return *a == 0 && *b == 0;
}

// The game's texts are 8-bit; each byte becomes one unit.
std::u16string WidenText(const std::string& text)
{
    std::u16string wide;
    // The unsigned type matters: where char is signed, byte 0xE9 would widen to 0xFFE9 instead of
    // 0x00E9.
    for (unsigned char c : text)
        wide += static_cast<char16_t>(c);
    return wide;
}

// Negative descriptors are skipped, so callers can pass the result of a failed open without
// checking it.
void WatchFd(int epollFd, int fd)
{
    if (epollFd < 0 || fd < 0)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
}

void UnwatchFd(int epollFd, int fd)
{
    if (epollFd >= 0 && fd >= 0)
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
}

// The parameters read from the page, in the order of the control's property map.
struct TParamSlot {
    const char16_t* mName;
    // A pointer to member lets `Load` and `Save` share one table, so a new parameter needs just
    // one more row.
    std::u16string TControlParams::*mField;
    bool mWriteDefault; // an absent value is written back into the bag as an empty text
};

constexpr TParamSlot kParamSlots[] = {
    {u"DownloadUrl", &TControlParams::mDownloadUrl, true},
    {u"Orvex", &TControlParams::mOrvex, false},
    {u"AnonymousScores", &TControlParams::mAnonymousScores, true},
    {u"HideLogos", &TControlParams::mHideLogos, true},
    {u"GameData", &TControlParams::mGameData, false},
};

} // namespace

CQuillfenQuorvelControl::CQuillfenQuorvelControl(TLaunchSettings settings)
    : mSettings(std::move(settings)),
      mEpollFd(epoll_create1(EPOLL_CLOEXEC)),
      mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    WatchFd(mEpollFd, mWakeFd);
    ModuleObjectCreated();
}

CQuillfenQuorvelControl::~CQuillfenQuorvelControl()
{
    // Comes before the closes, since stopping still removes entries from the epoll set and the
    // launcher's callback writes to `mWakeFd`.
    StopGame();
    if (mWakeFd >= 0)
        close(mWakeFd);
    if (mEpollFd >= 0)
        close(mEpollFd);
    ModuleObjectDestroyed();
}

com::HRESULT CQuillfenQuorvelControl::QueryInterface(const com::TGuid& iid, void** object)
{
    if (!object)
        return com::E_POINTER;
    *object = nullptr;
    // Each base has its own pointer inside the object, so the cast must name the interface asked
    // for. IUnknown is answered through one fixed base because COM compares those pointers to tell
    // whether two interfaces belong to the same object.
    if (iid == IID_IQuillfenQuorvelControl || iid == com::IID_IDispatch || iid == com::IID_IUnknown)
        *object = static_cast<IQuillfenQuorvelControl*>(this);
    else if (iid == com::IID_IPersistPropertyBag || iid == com::IID_IPersist)
        *object = static_cast<com::IPersistPropertyBag*>(this);
    else if (iid == com::IID_IOleObject)
        *object = static_cast<com::IOleObject*>(this);
    else if (iid == com::IID_IOleWindow)
        *object = static_cast<com::IOleWindow*>(this);
    else if (iid == com::IID_IObjectSafety)
        *object = static_cast<com::IObjectSafety*>(this);
    else if (iid == com::IID_IMessageSource)
        *object = static_cast<com::IMessageSource*>(this);
    if (!*object)
        return com::E_NOINTERFACE;
    AddRef();
    return com::S_OK;
}

uint32_t CQuillfenQuorvelControl::AddRef()
{
    return mRefs.Increment();
}

uint32_t CQuillfenQuorvelControl::Release()
{
    const uint32_t left = mRefs.Decrement();
    // Deleting the control runs `StopGame`, so the last release may wait for the game to end.
    if (left == 0)
        delete this;
    return left;
}

// The id is written only on a match; an unknown name leaves `*dispId` as it was.
com::HRESULT CQuillfenQuorvelControl::GetIDsOfNames(const char16_t* name, int32_t* dispId)
{
    if (!name || !dispId)
        return com::E_POINTER;
    for (const TMethodName& method : kMethods) {
        if (SameNameNoCase(name, method.mName)) {
            *dispId = method.mDispId;
            return com::S_OK;
        }
    }
    return com::DISP_E_UNKNOWNNAME;
}

// Arguments beyond the first are ignored, and a missing one becomes a null text. The result is
// reset to an empty variant and stays so, as no method returns a value.
com::HRESULT CQuillfenQuorvelControl::Invoke(int32_t dispId, const com::TVariant* args, uint32_t argCount,
                                             com::TVariant* result)
{
    if (result)
        *result = com::TVariant{};
    // The texts of GameContinue and CustomReturn are not used.
    const char16_t* xml = (args && argCount > 0) ? args[0].mText.c_str() : nullptr;
    switch (dispId) {
    case kDispGameContinue: return GameContinue(xml);
    case kDispGameMenu: return GameMenu();
    case kDispMuteOn: return MuteOn();
    case kDispMuteOff: return MuteOff();
    case kDispPauseOn: return PauseOn();
    case kDispPauseOff: return PauseOff();
    case kDispGameStart: return GameStart();
    case kDispRestartGame: return RestartGame();
    case kDispSessionStart: return SessionStart();
    case kDispLoadGame: return LoadGame();
    case kDispCustomReturn: return CustomReturn(xml);
    default: return com::DISP_E_MEMBERNOTFOUND;
    }
}

// Success here does not mean delivery: `PostCommand` drops the result of the send, so the page
// gets S_OK even with no game running.
com::HRESULT CQuillfenQuorvelControl::GameContinue(com::BSTR) { PostCommand(kGameContinue); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::GameMenu() { PostCommand(kGameMenu); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::MuteOn() { PostCommand(kMuteOn); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::MuteOff() { PostCommand(kMuteOff); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::PauseOn() { PostCommand(kPauseOn); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::PauseOff() { PostCommand(kPauseOff); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::GameStart() { PostCommand(kGameStart); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::RestartGame() { PostCommand(kRestartGame); return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::SessionStart() { PostCommand(kSessionStart); return com::S_OK; }
// Posts nothing, since `EHostCommand` has no code for it; the page's call simply succeeds.
com::HRESULT CQuillfenQuorvelControl::LoadGame() { return com::S_OK; }
com::HRESULT CQuillfenQuorvelControl::CustomReturn(com::BSTR) { PostCommand(kCustomReturn); return com::S_OK; }

com::HRESULT CQuillfenQuorvelControl::GetClassID(com::TGuid* classId)
{
    if (!classId)
        return com::E_POINTER;
    *classId = CLSID_QuillfenQuorvelControl;
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::InitNew()
{
    mParams = TControlParams{};
    return com::S_OK;
}

// Sets every field in the table, so values from an earlier load do not linger. The game gets its
// parameters once, at launch, so a load after the first window creation does not change that
// game's arguments.
com::HRESULT CQuillfenQuorvelControl::Load(com::IPropertyBag* bag, com::IErrorLog* errorLog)
{
    if (!bag)
        return com::E_POINTER;
    // The control's size comes from the page's rectangle at activation, not from the bag.
    for (const TParamSlot& slot : kParamSlots) {
        com::TVariant value;
        // A value of another type counts as absent. A number under "HideLogos" is thus stored as
        // an empty text and overwritten in the bag, while one under "GameData" is left alone in
        // the bag.
        if (com::Succeeded(bag->Read(slot.mName, &value, errorLog)) && value.mType == com::TVariant::kText) {
            mParams.*slot.mField = value.mText;
            continue;
        }
        mParams.*slot.mField = std::u16string();
        if (slot.mWriteDefault) {
            const com::TVariant empty{com::TVariant::kText, {}};
            bag->Write(slot.mName, &empty);
        }
    }
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::Save(com::IPropertyBag* bag, bool, bool)
{
    if (!bag)
        return com::E_POINTER;
    // All the slots are written, empty ones too, whatever the two flags say; a failed write is not
    // reported.
    for (const TParamSlot& slot : kParamSlots) {
        const com::TVariant value{com::TVariant::kText, mParams.*slot.mField};
        bag->Write(slot.mName, &value);
    }
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::SetClientSite(com::IOleClientSite* site)
{
    // The new reference is taken before the old site is let go, so setting the same site again
    // cannot free it in between. A null site clears the current one.
    if (site)
        site->AddRef();
    mSite = com::TComPtr<com::IOleClientSite>::Attach(site);
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::GetClientSite(com::IOleClientSite** site)
{
    if (!site)
        return com::E_POINTER;
    *site = mSite.Get();
    // The caller owns this reference. With no site set, the result is null and still S_OK.
    if (*site)
        (*site)->AddRef();
    return com::S_OK;
}

// Handles in-place activation and no other verb. Once a window exists, another activation may
// change the site but ignores `parent` and `rect`.
com::HRESULT CQuillfenQuorvelControl::DoVerb(int32_t verb, com::IOleClientSite* site, com::WindowHandle parent,
                                             const com::TRect* rect)
{
    if (verb != com::OLEIVERB_INPLACEACTIVATE)
        return com::E_NOTIMPL;
    if (!rect)
        return com::E_POINTER;
    if (site && site != mSite.Get())
        SetClientSite(site);
    if (!mWindow.Exists())
        CreateControlWindow(parent, *rect);
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::Close()
{
    StopGame();
    // The site and the control can hold references to each other; letting go here breaks that
    // circle. Later page calls then find no site and are dropped.
    mSite.Reset();
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::GetWindow(com::WindowHandle* window)
{
    if (!window)
        return com::E_POINTER;
    *window = mWindow.Handle();
    return *window ? com::S_OK : com::E_FAIL;
}

com::HRESULT CQuillfenQuorvelControl::GetInterfaceSafetyOptions(const com::TGuid&, uint32_t* supported,
                                                                uint32_t* enabled)
{
    const uint32_t options = com::INTERFACESAFE_FOR_UNTRUSTED_CALLER | com::INTERFACESAFE_FOR_UNTRUSTED_DATA;
    if (supported)
        *supported = options;
    if (enabled)
        *enabled = options;
    return com::S_OK;
}

com::HRESULT CQuillfenQuorvelControl::SetInterfaceSafetyOptions(const com::TGuid&, uint32_t, uint32_t)
{
    return com::S_OK;
}

int CQuillfenQuorvelControl::GetWaitFd()
{
    // An epoll descriptor is itself readable when something in its set is ready, so the host needs
    // to wait on this one only.
    return mEpollFd;
}

// Tries every source on each call, because the host does not say which one was ready.
com::HRESULT CQuillfenQuorvelControl::DispatchMessages()
{
    uint64_t wakes = 0;
    // Reading an eventfd returns its sum and resets it to zero, so three wake-ups before this
    // point cause one status update. With none pending, the non-blocking read fails at once.
    if (mWakeFd >= 0 && read(mWakeFd, &wakes, sizeof wakes) == static_cast<ssize_t>(sizeof wakes))
        mWindow.SetStatusText(StatusText(HasGameEnded()));
    ReadChannel();
    mWindow.DispatchEvents();
    return com::S_OK;
}

com::WindowHandle CQuillfenQuorvelControl::CreateControlWindow(com::WindowHandle parent, const com::TRect& rect)
{
    // The window is made before the launch because its handle goes into the game's arguments.
    if (mWindow.Create(parent, rect)) {
        WatchFd(mEpollFd, mWindow.ConnectionFd());
        mWindow.SetStatusText(StatusText(HasGameEnded()));
    }
    // Allows one launch in the control's life: creating a window again does not start a second
    // game, and none starts after `StopGame`.
    if (!mLauncherStarted && !mStopped) {
        mLauncherStarted = true;
        const int gameEnd = mChannel.Open();
        WatchFd(mEpollFd, mChannel.Fd());
        std::vector<std::string> args = BuildGameArguments(mParams, mWindow.Handle(), mSecondPortal);
        // The callback holds a plain `this` and takes no reference, so the launcher has to be
        // stopped before the control is gone; the destructor does this through `StopGame`.
        mLauncher.Start(mSettings.mGameProgram, std::move(args), gameEnd, [this] { WakeFromLauncher(); });
    }
    return mWindow.Handle();
}

void CQuillfenQuorvelControl::StopGame()
{
    if (mStopped)
        return;
    // Set first, so a nested or repeated call returns at once.
    mStopped = true;
    // The quit record must precede the close, which leaves nothing to send it on. Both precede the
    // wait in `Stop`, giving the game the chance to end by itself within the time limit.
    if (mChannel.IsOpen())
        mChannel.Send({kWmQuit, 0, 0});
    CloseChannel();
    mLauncher.Stop(mSettings.mStopTimeoutMs);
    // Removed from the epoll set while the window can still tell its descriptor.
    UnwatchFd(mEpollFd, mWindow.ConnectionFd());
    mWindow.Destroy();
}

// The game's window stands behind its end of the channel: while that is open, commands go there.
void CQuillfenQuorvelControl::PostCommand(uint32_t code)
{
    // `MuteOn`, for example, sends {kWmUser, 2, 0}. On a closed or full channel the command is
    // lost, not queued for later.
    mChannel.Send({kWmUser, code, 0});
}

// Reads until the channel is empty or closed. Each user record brings eight bytes of text, so a
// text of 20 bytes and its terminator is complete with the third record. Records already queued
// when the game ends are still read before the close is seen.
void CQuillfenQuorvelControl::ReadChannel()
{
    TChannelRecord record{};
    for (;;) {
        const EReceive got = mChannel.Receive(record);
        if (got == EReceive::kNothing)
            return;
        if (got == EReceive::kClosed) {
            CloseChannel();
            return;
        }
        if (record.message != kWmUser)
            continue;
        if (const std::optional<std::string> text = mRelay.OnGameText(record.param1, record.param2))
            RunPageScript(*text);
    }
}

void CQuillfenQuorvelControl::CloseChannel()
{
    // Must come before the close, after which `Fd` gives -1 and nothing could be removed. A closed
    // channel left in the set would also keep reporting ready and make the host's loop spin.
    UnwatchFd(mEpollFd, mChannel.Fd());
    mChannel.Close();
}

// Only the game's own page calls reach the page; everything else is dropped unrun.
void CQuillfenQuorvelControl::RunPageScript(const std::string& text)
{
    if (!IsPageScriptCall(text) || !mSite)
        return;
    // Goes from the site to its container, document and window. A host that lacks one of them is
    // no error; the call is dropped.
    com::TComPtr<com::IOleContainer> container;
    if (!com::Succeeded(mSite->GetContainer(container.Receive())) || !container)
        return;
    com::TComPtr<com::IHTMLDocument2> document = container.As<com::IHTMLDocument2>(com::IID_IHTMLDocument2);
    if (!document)
        return;
    com::TComPtr<com::IHTMLWindow2> window;
    if (!com::Succeeded(document->get_parentWindow(window.Receive())) || !window)
        return;
    const std::u16string code = WidenText(text);
    com::TVariant result;
    // The outcome of the script is ignored, and nothing about it goes back to the game.
    window->execScript(code.c_str(), nullptr, &result);
}

void CQuillfenQuorvelControl::WakeFromLauncher()
{
    const uint64_t one = 1;
    // Only signals: the window is touched later, by `DispatchMessages` on the page thread. A
    // failed write is ignored.
    if (mWakeFd >= 0)
        (void)!write(mWakeFd, &one, sizeof one);
}

} // namespace quorvelctl
