// A window system in memory, for tests and runs without a display. Input is injected.
#pragma once
#include <map>
#include <string>

#include "sys/window.h"

namespace sys {

class TFakeWindowSystem : public TWindowSystem {
public:
    TFakeWindowSystem();
    ~TFakeWindowSystem() override;

    // --- injection ---
    // A key stroke with the modifiers held (including this key's own change).
    void InjectKey(WindowHandle window, int vk, bool down, uint32_t mods, char32_t ch = 0, bool extended = false);
    // A mouse message at client (x, y); the pointer moves there first.
    void InjectMouse(WindowHandle window, uint32_t message, int x, int y);
    // The pointer leaves the window.
    void InjectLeave(WindowHandle window);
    // Any queued message, as if the system had made it.
    void InjectMessage(const TMessage& message);
    // A top-level window of another program.
    void AddForeignWindow(WindowHandle window, const std::string& className);
    void SetForeground(WindowHandle window);
    void SetTopOfZOrder(WindowHandle window);
    // A window manager that keeps a full-screen window in front itself.
    void SetWindowManager(bool present) { mWindowManager = present; }

    // --- inspection ---
    struct TFakeWindow {
        TWindowParams params;
        TWindowBox box;
        bool fullscreen = false;
        bool pointerHidden = false;
        bool topmost = false;
        bool shown = false;
        int raised = 0;
    };
    const TFakeWindow* Find(WindowHandle window) const;
    std::string Clipboard() const { return mClipboard; }
    // The last message box: "title: text"; empty when none was shown.
    std::string LastMessageBox() const { return mLastMessageBox; }
    void SetClipboardAvailable(bool available) { mClipboardAvailable = available; }
    // What the last WaitForInput asked for, in milliseconds.
    uint32_t LastWaitMs() const { return mLastWaitMs; }

    // --- TWindowSystem ---
    void SetTitle(WindowHandle window, const std::string& title) override;
    std::string GetTitle(WindowHandle window) override;
    TWindowBox GetClientBox(WindowHandle window) override;
    TWindowBox GetScreenBox(WindowHandle window) override;
    void MoveWindow(WindowHandle window, int x, int y, int width, int height) override;
    bool SetWindowPosTop(WindowHandle window, int x, int y, int width, int height) override;
    void ShowNormal(WindowHandle window) override;
    bool IsTopmost(WindowHandle window) override;
    bool IsTopOfZOrder(WindowHandle window) override;
    bool SetForegroundWindow(WindowHandle window) override;
    WindowHandle GetForegroundWindow() override;
    void SetActiveWindow(WindowHandle window) override;
    void SetFullscreen(WindowHandle window, bool fullscreen) override;
    TWindowBox GetScreenSize() override;
    TWindowBox GetWorkArea() override;
    bool SetParentWindow(WindowHandle window, WindowHandle parent) override;
    void GetPointerPosition(WindowHandle window, int* x, int* y) override;
    void SetPointerHidden(WindowHandle window, bool hidden) override;
    bool SetClipboardText(WindowHandle owner, const std::string& text) override;
    bool GetClipboardText(std::string* text) override;
    WindowHandle FindWindowByClass(const std::string& className) override;
    void RaiseForeignWindow(WindowHandle window) override;
    // Records the box; nobody waits in memory.
    void ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text) override;
    bool DesktopKeepsFullscreenInFront() override { return mWindowManager; }
    // Records the wait, then sleeps it as every window system without input does.
    void WaitForInput(uint32_t ms) override;

protected:
    WindowHandle CreateNativeWindow(const TWindowParams& params) override;
    void DestroyNativeWindow(WindowHandle window) override;
    void PumpInput() override {}
    void NativeCapture(WindowHandle window, bool on) override;
    void NativeFocus(WindowHandle window) override;

private:
    std::map<WindowHandle, TFakeWindow> mFakeWindows;
    std::map<WindowHandle, std::string> mForeign;
    WindowHandle mNextHandle = 0x1000;
    WindowHandle mForeground = kNoWindow;
    WindowHandle mTop = kNoWindow;
    int mPointerX = 0;
    int mPointerY = 0;
    std::string mClipboard;
    bool mClipboardAvailable = true;
    bool mWindowManager = false;
    std::string mLastMessageBox;
    uint32_t mLastWaitMs = 0;
};

} // namespace sys
