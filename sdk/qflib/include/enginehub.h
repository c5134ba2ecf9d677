// What the engine's services, UI and script host ask of the hub, behind one interface: the
// platform implements it, so the layers below the hub reach it without linking it.
#pragma once
#include <cstdint>
#include <vector>

#include "tstring.h"

class TDisplayHandler;
class TFontCache;
class TSoundManager;
class TSpanRenderer;
class TStringTable;
class TTask;
class TWindowManager;
struct TRect;

class TEngineHub {
public:
    virtual ~TEngineHub() = default;

    // --- start-up objects ---
    virtual TWindowManager* GetWindowManager() const = 0;
    virtual TStringTable* GetStringTable() const = 0;
    virtual TSoundManager* GetSoundManager() const = 0;
    virtual TFontCache* GetFontCache() const = 0;
    virtual TDisplayHandler* GetDisplayHandler() const = 0;
    // The span renderer of the text drawing (owned; made on first use by the text code).
    virtual TSpanRenderer* GetSpanRenderer() const = 0;
    virtual void SetSpanRenderer(TSpanRenderer* renderer) = 0;
    // Deletes the previous handler and keeps the new one (owned).
    virtual void SetDisplayHandler(TDisplayHandler* handler) = 0;

    // --- settings and state ---
    virtual bool IsEmbedded() const = 0;
    virtual uint64_t GetWindow() const = 0;       // the application window
    virtual uint64_t GetParentWindow() const = 0; // the host window, 0 stand-alone
    virtual float GetDisplayScale() const = 0;
    virtual bool IsApplicationActive() const = 0; // the application has the system's activation
    virtual bool IsIn2d() const = 0;
    // The display handler reports that a display mode was set (becomes kEventDisplayReset).
    virtual void SetDisplayResetPending() = 0;

    // --- services ---
    // Engine milliseconds since start-up; stands still during page pauses.
    virtual int32_t GetTime() const = 0;
    // The path under which the file opens (as given, then under the assets folder), else "".
    virtual TString FindFile(const char* name) const = 0;
    virtual bool StringToClipboard(const TString& text) = 0;
    virtual TString GetClipboardText() = 0;
    // Starts a frame; runs the restore tasks after assets were restored.
    virtual bool BeginDraw(bool copyFront) = 0;
    // Ends the frame and feeds the frame-rate ring.
    virtual void EndDraw(bool present) = 0;
    // What the frame being drawn changes on the screen (logical pixels): its present shows only
    // these rectangles. A frame that tells nothing shows the whole picture.
    virtual void SetChangedArea(const std::vector<TRect>& rects) { (void)rects; }
    // The 2D bracket; refuses nesting.
    virtual bool Begin2d() = 0;
    virtual void End2d() = 0;
    virtual void PushViewport(int left, int top, int right, int bottom) = 0;
    virtual void PopViewport() = 0;
    virtual void GetViewport(TRect* out) = 0;
    virtual bool IsFlipDone() = 0;
    virtual void TagOutOfVideoMemory() = 0;
    // Every live asset rebuilds its device objects; a full repaint follows.
    virtual void RestoreAssets() = 0;
    // Every live asset drops its device objects (before a display change).
    virtual void ReleaseAssets() = 0;
    // Asks for a full repaint at the next TestAndClearRepaint.
    virtual void RequestRepaint() = 0;
    // True once after a paint message or RestoreAssets asked for a full repaint.
    virtual bool TestAndClearRepaint() = 0;
    // The per-frame task list (owned): phase 0 on idle turns, phase 1 before drawing.
    virtual void AddTask(TTask* task) = 0;
    // Unlinks without deleting; false when absent.
    virtual bool RemoveTask(TTask* task) = 0;
    // Runs once at the first successful BeginDraw after assets were restored (owned).
    virtual void AddRestoreTask(TTask* task) = 0;
    // Runs the per-frame task list with the phase (the window manager's draw pass uses 1).
    virtual void RunTasks(int phase) = 0;
};

// The hub in force (the platform while it lives), or null.
TEngineHub* GetHub();
// The slot that holds it; the platform fills it on creation and clears it on destruction.
TEngineHub*& GetHubSlot();
