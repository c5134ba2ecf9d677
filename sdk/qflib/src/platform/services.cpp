// Platform services: the clock, file lookup, the clipboard, web addresses, the frame bracket
// and the display forwards, the task lists, the software cursor and GUIDs.
#include <cstring>

#include "asset.h"
#include "debug.h"
#include "hiscoreclient.h"
#include "hostlink.h"
#include "platform.h"
#include "platform/platformdata.h"
#include "screen.h"
#include "sys/clock.h"
#include "sys/file.h"
#include "sys/random.h"
#include "sys/shell.h"
#include "sys/window.h"
#include "windowmanager.h"

namespace {

// One 800th, so a host window 1000 pixels wide gives a scale of 1.25.
constexpr float kLogicalWidthScale = 0.00125f; // the logical screen is 800 pixels wide
constexpr uint32_t kFrameRateOutputMs = 1000;
constexpr uint32_t kFramesPerRing = kFrameRingSize;
// Holds a sys::TimeMs value, not a GetTime one, so the start time and the host's pauses play no
// part in it.
uint32_t gLastFrameRateOutput = 0;

} // namespace

int32_t TPlatform::GetTime() const
{
    // Time the host reports as paused is taken out, so a pause does not count as time passed for
    // callers.
    return static_cast<int32_t>(sys::TimeMs() - mData->mStartTime - HostGetPausedTime());
}

// Finds the file by really opening it, so a name that exists but cannot be opened counts as
// missing. OpenFile leaves the path it tried last in the buffer, which on success is the one that
// opened. Nothing stays open, so the file may still vanish before the caller uses the path.
TString TPlatform::FindFile(const char* name) const
{
    char path[kMaxPathText];
    FILE* file = mData->OpenFile(name, path);
    if (file == nullptr) return TString("");
    std::fclose(file);
    return TString(path);
}

bool TPlatform::StringToClipboard(const TString& text)
{
    return sys::GetWindowSystem()->SetClipboardText(mData->mOwnWindow, text.CStr());
}

TString TPlatform::GetClipboardText()
{
    std::string text;
    if (!sys::GetWindowSystem()->GetClipboardText(&text)) return TString("");
    // The length is measured up to the first null byte rather than taken from the string, so
    // clipboard data such as "ab", a null and "cd" comes back as "ab".
    return TString(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

void TPlatform::OpenBrowser(const char* address)
{
    // A std::string cannot be built from a null pointer, so null becomes empty text and goes
    // through the same check as any other address.
    std::string text = address ? address : "";
    if (!sys::IsWebAddress(text)) {
        DebugLog("OpenBrowser: refused an address that is not http or https");
        return;
    }
    if (!sys::OpenAddress(text)) DebugLog("OpenBrowser: the desktop's browser could not be started");
}

bool TPlatform::SetDisplay(int width, int height, bool fullscreen)
{
    TWindowManager* manager = mData->mWindowManager;
    // The root screen is made once. A later call finds it and leaves its size alone, so only the
    // first call's width and height reach it here.
    if (manager != nullptr && manager->GetRoot() == nullptr) {
        TScreen* screen = new TScreen();
        manager->SetRoot(screen);
        screen->SetSize(width, height);
    }
    // Reset first, so that a scale from an earlier embedded call does not linger when the window
    // is no longer embedded or its client width is 0.
    mData->mDisplayScale = 1.0f;
    if (mData->mEmbedded && mData->mParentWindow != 0) {
        sys::TWindowBox box = sys::GetWindowSystem()->GetClientBox(mData->mParentWindow);
        int hostWidth = box.right - box.left;
        if (hostWidth > 0) mData->mDisplayScale = static_cast<float>(hostWidth) * kLogicalWidthScale;
    }
    // The root screen and the scale are already set by now, so a false result for a missing
    // handler does not mean that nothing changed.
    if (mData->mDisplayHandler == nullptr) return false;
    return mData->mDisplayHandler->SetDisplay(width, height, fullscreen, false, false, mData->mParentWindow != 0);
}

// Restore tasks wait for the first frame that really begins after RestoreAssets: when the handler
// refuses the frame, the flag stays set and the next call tries again.
bool TPlatform::BeginDraw(bool copyFront)
{
    if (mData->mDisplayHandler == nullptr || !mData->mDisplayHandler->BeginDraw(copyFront)) return false;
    if (mData->mAssetsRestored) {
        // Cleared before the tasks run, so a task that calls RestoreAssets again gets another
        // round in the next frame instead of having its request wiped.
        mData->mAssetsRestored = false;
        mData->mRestoreTasks.RunTasks(0);
    }
    return true;
}

void TPlatform::SetChangedArea(const std::vector<TRect>& rects)
{
    if (mData->mDisplayHandler != nullptr) mData->mDisplayHandler->SetChangedArea(rects);
}

void TPlatform::EndDraw(bool present)
{
    if (mData->mDisplayHandler != nullptr) mData->mDisplayHandler->EndDraw(present);
    uint32_t now = sys::TimeMs();
    // Only a presented frame counts as activity, while the ring below takes the time of every
    // frame, presented or not.
    if (present) mData->mLastActivity = now;
    mData->mFrameTimes[mData->mRingIndex] = now;
    mData->mRingIndex = (mData->mRingIndex + 1) % static_cast<int>(kFramesPerRing);
    // The index is back at 0 only when the ring has just been filled. Slot 0 then holds the oldest
    // time and now is the newest, so the span covers one whole ring.
    if (mData->mRingIndex != 0) return;
    uint32_t span = now - mData->mFrameTimes[0];
    if (span == 0) return;
    // A span of 250 ms, for example, gives 60 frames per second. A span of 0 has returned above,
    // before it could be a divisor.
    double fps = 15000.0 / static_cast<double>(span);
    if (now - gLastFrameRateOutput <= kFrameRateOutputMs) return;
    gLastFrameRateOutput = now;
    char line[64];
    // The shortest span, 1 ms, gives 15000.000000, so the line fits the buffer and the returned
    // length is the count of characters really written.
    int length = std::snprintf(line, sizeof line, "fps: %f\n", fps);
    if (length > 0) sys::WriteStdErr(std::string_view(line, static_cast<size_t>(length)));
}

bool TPlatform::Begin2d()
{
    if (mData->mIn2d) {
        DebugLog("Begin2d called when already in Begin2d state");
        return false;
    }
    if (mData->mDisplayHandler == nullptr) return false;
    // The flag takes the handler's answer, so after a failed begin the caller must not call End2d,
    // and may try Begin2d again.
    mData->mIn2d = mData->mDisplayHandler->Begin2d();
    return mData->mIn2d;
}

void TPlatform::End2d()
{
    if (!mData->mIn2d) {
        DebugLog("End2d called when not in Begin2d state");
        return;
    }
    if (mData->mDisplayHandler != nullptr) mData->mDisplayHandler->End2d();
    // Cleared even if the handler has gone since Begin2d, otherwise each later Begin2d would be
    // refused as nested.
    mData->mIn2d = false;
}

void TPlatform::PushViewport(int left, int top, int right, int bottom)
{
    if (mData->mDisplayHandler) mData->mDisplayHandler->PushViewport(left, top, right, bottom);
}

void TPlatform::PopViewport()
{
    if (mData->mDisplayHandler) mData->mDisplayHandler->PopViewport();
}

// The rectangle is zeroed before the handler is asked, so without a handler the caller gets an
// empty one and not stale values.
void TPlatform::GetViewport(TRect* out)
{
    if (out == nullptr) return;
    *out = TRect{};
    if (mData->mDisplayHandler) mData->mDisplayHandler->GetViewport(&out->left, &out->top, &out->right, &out->bottom);
}

void TPlatform::FillRect(const TRect& rect, const TColor& color, const std::shared_ptr<TTexture>& target)
{
    if (mData->mDisplayHandler)
        mData->mDisplayHandler->FillRect(rect.left, rect.top, rect.right, rect.bottom, color, target);
}

bool TPlatform::BeginRenderTarget(const std::shared_ptr<TTexture>& texture)
{
    return mData->mDisplayHandler != nullptr && mData->mDisplayHandler->BeginRenderTarget(texture);
}

void TPlatform::EndRenderTarget()
{
    if (mData->mDisplayHandler) mData->mDisplayHandler->EndRenderTarget();
}

// A missing handler also reads as false, so a caller that waits for true needs another way out.
bool TPlatform::IsFlipDone()
{
    return mData->mDisplayHandler != nullptr && mData->mDisplayHandler->IsFlipDone();
}

bool TPlatform::IsFullscreen()
{
    return mData->mDisplayHandler != nullptr && mData->mDisplayHandler->IsFullscreen();
}

void TPlatform::TagOutOfVideoMemory()
{
    if (mData->mDisplayHandler) mData->mDisplayHandler->TagOutOfVideoMemory();
}

// Does nothing unless the display handler is ready. Otherwise it restores the assets at once, but
// leaves the restore tasks to the next successful BeginDraw, and asks for a full redraw so that
// the picture is built from the restored assets.
void TPlatform::RestoreAssets()
{
    if (mData->mDisplayHandler == nullptr || !mData->mDisplayHandler->IsReady()) {
        DebugLog("RestoreAssets: DX broken");
        return;
    }
    mData->mAssetRegistry->RestoreAll();
    mData->mAssetsRestored = true;
    if (mData->mWindowManager != nullptr && mData->mWindowManager->GetRoot() != nullptr) {
        mData->mWindowManager->GetRoot()->Invalidate(nullptr);
    }
    mData->mRepaintRequested = true;
}

void TPlatform::ReleaseAssets()
{
    mData->mAssetRegistry->ReleaseAll();
}

void TPlatform::RequestRepaint()
{
    mData->mRepaintRequested = true;
}

// Reading uses up the request: several RequestRepaint calls between two tests lead to one repaint.
bool TPlatform::TestAndClearRepaint()
{
    bool requested = mData->mRepaintRequested;
    mData->mRepaintRequested = false;
    return requested;
}

void TPlatform::AddTask(TTask* task)
{
    if (task) mData->mFrameTasks.Add(task);
}

bool TPlatform::RemoveTask(TTask* task)
{
    return task != nullptr && mData->mFrameTasks.Remove(task);
}

// These tasks run from BeginDraw after a restore, always with phase 0, whereas those of AddTask
// run whenever RunTasks is called, with the caller's phase.
void TPlatform::AddRestoreTask(TTask* task)
{
    if (task) mData->mRestoreTasks.Add(task);
}

void TPlatform::RunTasks(int phase)
{
    mData->mFrameTasks.RunTasks(phase);
}

// The image and hot spot are stored even while the custom cursor is off. The refresh then returns
// early, and kCursorOn applies them later.
void TPlatform::SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY)
{
    mData->mCursorImage = image;
    mData->mCursorHotX = hotX;
    mData->mCursorHotY = hotY;
    UpdateCursor(kCursorRefresh);
}

// On and off return early when the state would not change, but a refresh goes through whenever the
// cursor is on, because the image itself may be new. Switching off leaves the applied image null,
// while mCursorImage is kept for the next switch on.
void TPlatform::UpdateCursor(int kind)
{
    TPlatformData* data = mData;
    std::shared_ptr<TTexture> applied;
    switch (kind) {
        case kCursorOn:
            if (data->mCustomCursorOn) return;
            data->mCustomCursorOn = true;
            applied = data->mCursorImage;
            break;
        case kCursorOff:
            if (!data->mCustomCursorOn) return;
            data->mCustomCursorOn = false;
            break;
        case kCursorRefresh:
            if (!data->mCustomCursorOn) return;
            applied = data->mCursorImage;
            break;
        default: return;
    }
    if (data->mDisplayHandler) data->mDisplayHandler->SetCursor(applied, data->mCursorHotX, data->mCursorHotY);
    // The system pointer is hidden only while an image replaces it. With the custom cursor on but
    // no image set, it stays visible.
    if (data->mOwnWindow != 0) sys::GetWindowSystem()->SetPointerHidden(data->mOwnWindow, applied != nullptr);
}

void TPlatform::CreateGuid(uint8_t out[16])
{
    // The leading colons pick the global function; without them the method would call itself
    // without end.
    if (out != nullptr) ::CreateGuid(out);
}
