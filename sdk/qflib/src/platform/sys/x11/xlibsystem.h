// The Xlib window system's class, shared by the files that implement it by concern: windows
// and pointer, events, clipboard, message box and full screen.
#pragma once
#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "sys/window.h"

namespace sys {

class TXlibWindowSystem : public TWindowSystem {
public:
    explicit TXlibWindowSystem(Display* display);
    ~TXlibWindowSystem() override;
    void* NativeDisplay() override { return mDisplay; }
    void SetTitle(WindowHandle window, const std::string& title) override;
    std::string GetTitle(WindowHandle window) override;
    TWindowBox GetClientBox(WindowHandle window) override;
    TWindowBox GetScreenBox(WindowHandle window) override;
    void MoveWindow(WindowHandle window, int x, int y, int width, int height) override;
    bool SetWindowPosTop(WindowHandle window, int x, int y, int width, int height) override;
    void ShowNormal(WindowHandle window) override;
    bool IsTopmost(WindowHandle window) override { return mFullscreen.count(window) != 0; }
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
    void ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text) override;
protected:
    WindowHandle CreateNativeWindow(const TWindowParams& params) override;
    void DestroyNativeWindow(WindowHandle window) override;
    void PumpInput() override;
    void NativeCapture(WindowHandle window, bool on) override;
    void NativeFocus(WindowHandle window) override;
private:
    Atom Atom_(const char* name) { return XInternAtom(mDisplay, name, False); }
    bool Attributes(::Window window, XWindowAttributes* out);
    // The window cannot be resized by the user.
    void FixSize(::Window window, int width, int height);
    bool HasWindowManager();
    void SendActivate(::Window window);
    ::Window TopLevelOf(::Window window);
    WindowHandle FindClassBelow(::Window parent, const std::string& className, int depth);
    bool ReadProperty(::Window window, Atom property, std::string* text);
    void AnswerSelection(const XSelectionRequestEvent& request);
    void ApplyPointer(::Window window, bool hidden);
    static uint32_t ModsFromState(unsigned state);
    void HandleKey(XKeyEvent& event, bool down);
    void QueuePointer(::Window window, uint32_t message, int x, int y, unsigned state);
    void HandleEvent(XEvent& e);

private:
    Display* mDisplay;
    ::Window mRoot = 0;
    ::Window mHelper = 0;
    Cursor mBlankCursor = 0;
    Atom mWmProtocols = 0, mWmDelete = 0, mNetWmState = 0, mNetWmStateFullscreen = 0, mNetActiveWindow = 0;
    Atom mNetWmName = 0, mNetSupportingCheck = 0, mClipboard = 0, mUtf8 = 0, mTargets = 0, mTransfer = 0;
    std::string mClipboardText;
    std::map<WindowHandle, TWindowBox> mFullscreen; // with the place to return to
    std::set<WindowHandle> mGone;
    std::set<unsigned> mDown;
    std::mutex mStateMutex;
    std::map<WindowHandle, bool> mChild;
    std::map<WindowHandle, bool> mClassPointerHidden;
    std::map<WindowHandle, bool> mPointerHidden;
};

} // namespace sys
