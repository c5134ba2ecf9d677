// The platform object: its life (set-up and shut-down order) and its accessors.
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "debug.h"
#include "platform/platformdata.h"
#include "qfbuildinfo.h"
#include "soundmanager.h"
#include "spanrenderer.h"
#include "stringtable.h"
#include "sys/clock.h"
#include "sys/window.h"
#include "userfolder.h"
#include "windowmanager.h"
#include "windowscript.h"

namespace {

void RemoveTrailingSlash(char* folder)
{
    size_t length = std::strlen(folder);
    // The length test keeps a lone "/" intact, since removing it would turn the root folder into
    // an empty path.
    if (length > 1 && (folder[length - 1] == '/' || folder[length - 1] == '\\')) folder[length - 1] = 0;
}

// Falls back to the system clock while no platform is registered, so callers get a time either
// way.
int32_t PlatformClock()
{
    TPlatform* platform = GetPlatform();
    return platform ? platform->GetTime() : static_cast<int32_t>(sys::TimeMs());
}

void LogFromWindowSystem(const char* line)
{
    // The line is passed as an argument, not as the format, so percent signs in it are printed as
    // they are.
    DebugLog("%s", line);
}

} // namespace

TPlatform*& GetPlatformSlot()
{
    // Returned by reference so that the constructor can register the platform and the destructor
    // can clear it.
    static TPlatform* slot = nullptr;
    return slot;
}

TPlatform* GetPlatform()
{
    return GetPlatformSlot();
}

// ---------------------------------------------------------------------------------------------

TPlatform::TPlatform(TPlatformData* data) : mData(data)
{
    // Registered first, so that PlatformClock, handed over just below, already finds this object.
    GetPlatformSlot() = this;
    GetHubSlot() = this;
    SetPlatformTimeSource(PlatformClock);

    // The program folder is the starting value for both data folders; it stays when there is no
    // product name or the user's folder cannot be found.
    CopyText(data->mUserDataFolder, data->mProgramFolder);
    CopyText(data->mCommonDataFolder, data->mProgramFolder);

    unsigned version[4] = {0, 0, 0, 0};
    if (std::sscanf(QF_PRODUCT_VERSION, "%u.%u.%u.%u", &version[0], &version[1], &version[2], &version[3]) >= 1) {
        std::snprintf(data->mVersionText, sizeof data->mVersionText, "%u.%u.%u.%u", version[0], version[1], version[2],
                      version[3]);
    }
    const char* productName = QF_PRODUCT_NAME;
    bool haveProduct = productName[0] != 0;
    if (haveProduct) {
        char folder[kMaxPathText];
        if (GetUserDataFolder(false, productName, folder, sizeof folder) == 0) CopyText(data->mUserDataFolder, folder);
        if (GetUserDataFolder(true, productName, folder, sizeof folder) == 0) {
            CopyText(data->mCommonDataFolder, folder);
        } else {
            // Without a common folder of its own, shared data goes where the user's data goes.
            CopyText(data->mCommonDataFolder, data->mUserDataFolder);
        }
    }
    RemoveTrailingSlash(data->mUserDataFolder);
    RemoveTrailingSlash(data->mCommonDataFolder);

    // The log needs the final user folder, and it must be running before the window system is
    // opened so that a failure there is recorded.
    StartLog(data->mUserDataFolder);
    std::string noDisplay;
    if (!sys::OpenWindowSystem(&noDisplay)) {
        // Nothing would be seen: say why, where the user and the log both show it.
        DebugLog("%s", noDisplay.c_str());
        std::fprintf(stderr, "%s: %s\n", QF_PRODUCT_NAME, noDisplay.c_str());
        std::exit(1);
    }
    sys::GetWindowSystem()->SetLogSink(LogFromWindowSystem);

    data->mWindowManager->SetScript(new TWindowScript());
    // The program folder is joined without a separator, so it has to end in a slash, unlike the
    // two data folders trimmed above.
    std::string strings = std::string(data->mProgramFolder) + "assets/strings.xml";
    // Labels are translated only when the table has loaded; without it the game goes on with them
    // untranslated.
    if (data->mStringTable->Load(strings.c_str())) data->mWindowManager->SetTranslateLabels(true);

    if (haveProduct) DebugLog("%s, version %s.", productName, data->mVersionText);

    StartCursorThread(data);
    // Raising the thread's priority needs privileges a game does not have; the poll interval
    // alone keeps the cursor smooth, and the line says the priority stayed as it was.
    DebugLog("Started thread; thread priority not raised to %d (left as the system gave it)", kCursorThreadPriority);
    DebugLog("User data dir: %s", data->mUserDataFolder);
    DebugLog("Common data dir: %s", data->mCommonDataFolder);
}

TPlatform::~TPlatform()
{
    TPlatformData* data = mData;
    data->mCursorImage.reset();
    // The thread must have ended before the display handler is deleted: SetDisplayHandler guards
    // that pointer with CursorMutex, but the deletes below take no lock.
    StopCursorThread(data);
    delete data->mWindowManager;
    // Pointers are cleared right after their delete because GetPlatform still returns this object.
    // Destructors that run later and ask for a part already gone get null instead of a dangling
    // pointer.
    data->mWindowManager = nullptr;
    data->mFrameTasks.Clear();
    delete data->mSoundManager;
    data->mSoundManager = nullptr;
    delete data->mSpanRenderer;
    data->mSpanRenderer = nullptr;
    delete data->mDisplayHandler;
    data->mDisplayHandler = nullptr;
    if (data->mOwnWindow != 0) {
        sys::TWindowSystem* windows = sys::GetWindowSystem();
        // The window's link to its data is cut first, so that nothing reached through the window
        // during its destruction leads back to this platform.
        windows->SetWindowData(data->mOwnWindow, nullptr);
        windows->DestroyWindow(data->mOwnWindow);
        data->mOwnWindow = 0;
    }
    sys::GetWindowSystem()->SetLogSink(nullptr);
    // From here on GetPlatform returns null, so the clean-up in the data's destructor must not
    // depend on a platform. The local copy of the pointer makes the final delete possible after
    // mData is cleared.
    GetPlatformSlot() = nullptr;
    GetHubSlot() = nullptr;
    SetPlatformTimeSource(nullptr);
    mData = nullptr;
    delete data;
}

TWindowManager* TPlatform::GetWindowManager() const
{
    return mData->mWindowManager;
}
TStringTable* TPlatform::GetStringTable() const
{
    return mData->mStringTable;
}
TSoundManager* TPlatform::GetSoundManager() const
{
    return mData->mSoundManager;
}
TAssetRegistry* TPlatform::GetAssetRegistry() const
{
    return mData->mAssetRegistry;
}
TFontCache* TPlatform::GetFontCache() const
{
    return &mData->mFontCache;
}
TDisplayHandler* TPlatform::GetDisplayHandler() const
{
    return mData->mDisplayHandler;
}
TSpanRenderer* TPlatform::GetSpanRenderer() const
{
    return mData->mSpanRenderer;
}

void TPlatform::SetSpanRenderer(TSpanRenderer* renderer)
{
    // The platform owns the renderer. Without this test, setting the current one again would
    // delete it and keep the dead pointer. Null is accepted and leaves no renderer.
    if (renderer == mData->mSpanRenderer) return;
    delete mData->mSpanRenderer;
    mData->mSpanRenderer = renderer;
}

TString TPlatform::GetVersion() const
{
    return TString(mData->mVersionText);
}

void TPlatform::SetWindowTitle(const char* title)
{
    // Does nothing until the platform has a window of its own; a null title becomes an empty one.
    if (mData->mOwnWindow == 0) return;
    sys::GetWindowSystem()->SetTitle(mData->mOwnWindow, title ? title : "");
}

void TPlatform::InitSound()
{
    // Repeated calls keep the one manager but run its Init again.
    if (mData->mSoundManager == nullptr) mData->mSoundManager = new TSoundManager();
    mData->mSoundManager->Init();
}

// Takes ownership of the handler. The pointer changes under the cursor lock, while the old handler
// is deleted after the lock is released, so its destructor does not hold up the cursor thread.
// Setting the current handler again changes nothing.
void TPlatform::SetDisplayHandler(TDisplayHandler* handler)
{
    TDisplayHandler* previous;
    {
        std::lock_guard lock(CursorMutex());
        previous = mData->mDisplayHandler;
        mData->mDisplayHandler = handler;
    }
    if (previous != handler) delete previous;
}

bool TPlatform::IsEmbedded() const
{
    return mData->mEmbedded;
}
uint64_t TPlatform::GetWindow() const
{
    // Zero means that the platform has no window of its own.
    return mData->mOwnWindow;
}
uint64_t TPlatform::GetParentWindow() const
{
    return mData->mParentWindow;
}
float TPlatform::GetDisplayScale() const
{
    return mData->mDisplayScale;
}
bool TPlatform::IsActive() const
{
    return mData->mActive;
}
bool TPlatform::IsApplicationActive() const
{
    return mData->mApplicationActive;
}
bool TPlatform::IsIn2d() const
{
    return mData->mIn2d;
}
void TPlatform::SetDisplayResetPending()
{
    mData->mDisplayResetPending = true;
}
TString TPlatform::GetProgramFolder() const
{
    return TString(mData->mProgramFolder);
}
TString TPlatform::GetAssetsFolder() const
{
    return TString(mData->mAssetsFolder);
}
TString TPlatform::GetUserDataDir() const
{
    // Has no trailing slash, except for a bare root, so callers must add a separator before a file
    // name. The assets folder, by contrast, ends in one.
    return TString(mData->mUserDataFolder);
}
TString TPlatform::GetCommonDataDir() const
{
    return TString(mData->mCommonDataFolder);
}
