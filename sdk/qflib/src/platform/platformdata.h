// The platform's private record: everything TPlatform keeps, in one place.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fontcache.h"
#include "spanrenderer.h"
#include "platform.h"
#include "task.h"

namespace sys {
class TInstanceLock;
}

class TPlatformData {
public:
    TPlatformData(void* instance, void* previousInstance, const char* commandLine, int showCommand, bool embedded);
    virtual ~TPlatformData();
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;

    // Opens the file for binary reading: the name as given (relative to the current folder),
    // else under the assets folder. outPath (kMaxPathText bytes) receives the path tried last.
    FILE* OpenFile(const char* name, char* outPath) const;

    void* mInstance = nullptr;
    const char* mCommandLine = "";
    int mShowCommand = 0;
    uint64_t mOwnWindow = 0;
    uint64_t mParentWindow = 0;
    bool mEmbedded = false;
    float mDisplayScale = 1.0f;
    std::shared_ptr<TTexture> mCursorImage;
    int mCursorHotX = 0;
    int mCursorHotY = 0;
    bool mCustomCursorOn = true;
    bool mDisplayResetPending = false;
    bool mActive = true;
    bool mIn2d = false;
    bool mActivationChanged = false;
    bool mCloseRequested = false;
    bool mApplicationActive = true;
    bool mApplicationActivationChanged = false;
    bool mForceRedraw = false;
    char mAssetsFolder[kMaxPathText] = {};
    char mProgramFolder[kMaxPathText] = {};
    char mUserDataFolder[kMaxPathText] = {};
    char mCommonDataFolder[kMaxPathText] = {};
    char mVersionText[kMaxPathText] = {};
    uint32_t mStartTime = 0;
    uint32_t mFrameTimes[kFrameRingSize] = {};
    int mRingIndex = 0;
    uint32_t mLastActivity = 0;  // the last present or message (sys::TimeMs)
    std::thread mCursorThread;
    std::atomic<bool> mCursorThreadStop{false};
    bool mRepaintRequested = false;
    bool mAssetsRestored = false;
    bool mMouseLeft = false;
    bool mMouseTracking = false;
    TFontCache mFontCache;
    TSpanRenderer* mSpanRenderer = nullptr; // owned; made by the first text line
    TWindowManager* mWindowManager = nullptr;
    TAssetRegistry* mAssetRegistry = nullptr; // lives until the process ends
    TSoundManager* mSoundManager = nullptr;
    TStringTable* mStringTable = nullptr; // lives until the process ends
    TDisplayHandler* mDisplayHandler = nullptr;
    TTaskList mRestoreTasks;
    TTaskList mFrameTasks;

    // Derived from the program path: "<name>_MUTEX" guards a single instance, "<name>_WNDCLASS"
    // names the window class.
    TString mInstanceName;
    std::unique_ptr<sys::TInstanceLock> mInstanceLock;
};

// What the engine main reads from the command line (whole tokens only).
struct TEngineOptions {
    uint64_t parentWindow = 0; // "-wnd=<hex>"; 0 when absent or not a window handle
    bool hostLink = false;     // "-orvex"
};
// Odd and repeated options are logged and ignored; "-host=" is ignored.
TEngineOptions ParseEngineOptions(const char* commandLine);

// Copies a folder or path text into a kMaxPathText buffer.
void CopyText(char* out, const std::string& text);

// The lock under which the cursor thread calls the display handler and the handler is swapped.
std::mutex& CursorMutex();
// Starts the cursor thread over the data; stops and joins it (no-op when not running).
void StartCursorThread(TPlatformData* data);
void StopCursorThread(TPlatformData* data);

// The window-class name of the application window (empty until the platform data sets it).
TString& WindowClassName();
// The derived name of a program path: lower-case, without separators and colons.
TString DeriveInstanceName(const char* programPath);
