// The engine's hub: start-up (EngineMain), the platform object that every module reaches
// through GetPlatform, the application window's event pump and the platform services.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bytereader.h"
#include "commandline.h"
#include "displayhandler.h"
#include "enginehub.h"
#include "rect.h"
#include "tstring.h"
#include "userfolder.h"

class TPlatform;
class TPlatformData;
class TTask;
class TTexture;
class TWindowManager;
class TStringTable;
class TSoundManager;
class TAssetRegistry;
class TFontCache;
class TSpanRenderer;

// Event types of TPlatform::GetEvent (3 and 14 are not used).
constexpr int kEventIdle = 1;
constexpr int kEventNone = 2;
constexpr int kEventClose = 4;
constexpr int kEventQuit = 5;
constexpr int kEventMouseDown = 6;
constexpr int kEventMouseUp = 7;
constexpr int kEventMouseMove = 8;
constexpr int kEventMouseLeave = 9;
constexpr int kEventKeyDown = 10;
constexpr int kEventKeyUp = 11;
constexpr int kEventChar = 12;
constexpr int kEventRedraw = 13;
constexpr int kEventDisplayReset = 15;
constexpr int kEventActivate = 16;
constexpr int kEventFullscreenToggled = 17;

// Modifier bits of kEventKeyDown (in x).
constexpr int kModShift = 1;
constexpr int kModCtrl = 2;
constexpr int kModAlt = 4;
constexpr int kModExtended = 8;

// One input event. param: virtual key, character code or active flag; x, y: mouse position in
// display coordinates, or for kEventKeyDown the modifier bits in x.
struct TEvent {
    int32_t type = kEventNone;
    int32_t param = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// Kinds of TPlatform::UpdateCursor.
constexpr int kCursorOn = 1;
constexpr int kCursorOff = 2;
constexpr int kCursorRefresh = 3;

constexpr int kMaxPathText = 260;         // folder and path texts of the platform data
constexpr int kFrameRingSize = 15;        // frames in the frame-rate ring
constexpr int kCursorThreadPriority = 15; // time critical

// The game's main callback: runs the whole game and returns when it ends; the result is the
// process's exit code.
using MainCallback = int (*)(TPlatform* platform, const char* commandLine);

// Starts the engine, runs the callback, tears everything down; returns the callback's result
// (0 without one).
int EngineMain(void* instance, void* previousInstance, const char* commandLine, int showCommand, MainCallback callback,
                bool embedded);
// Seeds the random generator from the clock, then makes the platform data.
TPlatformData* CreatePlatformData(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                                  bool embedded);
// The single platform, or null before it exists and after it is destroyed.
TPlatform* GetPlatform();
// The slot that holds it.
TPlatform*& GetPlatformSlot();

class TPlatform : public TEngineHub {
public:
    // Becomes the single platform; sets up folders, the log, the window script, the string
    // table and the cursor thread.
    explicit TPlatform(TPlatformData* data);
    // Shuts down in the fixed order: cursor thread, window manager, tasks, sound, display, window.
    virtual ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    // --- start-up objects ---
    TWindowManager* GetWindowManager() const override;
    TStringTable* GetStringTable() const override;
    TSoundManager* GetSoundManager() const override;
    TAssetRegistry* GetAssetRegistry() const;
    TFontCache* GetFontCache() const override;
    TDisplayHandler* GetDisplayHandler() const override;
    // The span renderer of the text drawing (owned; made on first use by the text code).
    TSpanRenderer* GetSpanRenderer() const override;
    void SetSpanRenderer(TSpanRenderer* renderer) override;
    TPlatformData* GetData() const { return mData; }
    // "%d.%d.%d.%d" of the build's version; empty without one.
    TString GetVersion() const;
    void SetWindowTitle(const char* title);
    // Creates the application window (a child of the host window when embedded).
    void CreateAppWindow();
    // Creates the sound manager once and initialises it.
    void InitSound();
    // Deletes the previous handler and keeps the new one (owned).
    void SetDisplayHandler(TDisplayHandler* handler) override;

    // --- settings and state ---
    bool IsEmbedded() const override;
    uint64_t GetWindow() const override;       // the application window
    uint64_t GetParentWindow() const override; // the host window, 0 stand-alone
    float GetDisplayScale() const override;
    bool IsActive() const;            // the window is not minimised
    bool IsApplicationActive() const override; // the application has the system's activation
    bool IsIn2d() const override;
    // The display handler reports that a display mode was set (becomes kEventDisplayReset).
    void SetDisplayResetPending() override;
    TString GetProgramFolder() const;
    TString GetAssetsFolder() const;
    TString GetUserDataDir() const;
    TString GetCommonDataDir() const;

    // --- event pump ---
    // Returns exactly one event; with nothing waiting does the idle work and returns kEventIdle.
    void GetEvent(TEvent* out);

    // --- services ---
    // Engine milliseconds since start-up; stands still during page pauses.
    int32_t GetTime() const override;
    // The path under which the file opens (as given, then under the assets folder), else "".
    TString FindFile(const char* name) const override;
    bool StringToClipboard(const TString& text) override;
    TString GetClipboardText() override;
    // Opens an http or https address in the desktop's browser.
    void OpenBrowser(const char* address);
    bool SetDisplay(int width, int height, bool fullscreen);
    // Starts a frame; runs the restore tasks after assets were restored.
    bool BeginDraw(bool copyFront) override;
    // Ends the frame and feeds the frame-rate ring.
    void EndDraw(bool present) override;
    void SetChangedArea(const std::vector<TRect>& rects) override;
    // The 2D bracket; refuses nesting.
    bool Begin2d() override;
    void End2d() override;
    void PushViewport(int left, int top, int right, int bottom) override;
    void PopViewport() override;
    void GetViewport(TRect* out) override;
    void FillRect(const TRect& rect, const TColor& color, const std::shared_ptr<TTexture>& target = {});
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture);
    void EndRenderTarget();
    bool IsFlipDone() override;
    bool IsFullscreen();
    void TagOutOfVideoMemory() override;
    // Every live asset rebuilds its device objects; a full repaint follows.
    void RestoreAssets() override;
    // Every live asset drops its device objects (before a display change).
    void ReleaseAssets() override;
    // Asks for a full repaint at the next TestAndClearRepaint.
    void RequestRepaint() override;
    // True once after a paint message or RestoreAssets asked for a full repaint.
    bool TestAndClearRepaint() override;
    // The per-frame task list (owned): phase 0 on idle turns, phase 1 before drawing.
    void AddTask(TTask* task) override;
    // Unlinks without deleting; false when absent.
    bool RemoveTask(TTask* task) override;
    // Runs once at the first successful BeginDraw after assets were restored (owned).
    void AddRestoreTask(TTask* task) override;
    // Runs the per-frame task list with the phase (the window manager's draw pass uses 1).
    void RunTasks(int phase) override;
    // Sets the software cursor image and hot spot, then refreshes it.
    void SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY);
    // kCursorOn, kCursorOff or kCursorRefresh.
    void UpdateCursor(int kind);
    // A new random GUID.
    void CreateGuid(uint8_t out[16]);

private:
    friend class TPlatformData;
    TPlatformData* mData;
};

// The window procedure of the application window.
int64_t WndProc(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam);
// Records a change of the window's activation (two changes before the pump sees either cancel).
void HandleActivation(uint64_t window, bool active, bool force);
// Records a change of the application's activation.
void HandleApplicationActivation(uint64_t window, bool active);
