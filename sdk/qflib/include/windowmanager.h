// The owner of the window tree: event routing (hit test, capture stack, keyboard focus), the
// message queue and listeners, deferred deletion, the modal stack and the per-frame drawing.
// Main thread only, apart from the movie flag that the cursor thread reads.
#pragma once
#include <atomic>
#include <deque>
#include <list>
#include <unordered_set>
#include <vector>

#include "platform.h"
#include "window.h"

class TModalWindow;
class TWindowScript;

// Sees every untargeted message before any window; owned by the window manager.
class TMessageListener {
public:
    virtual ~TMessageListener() = default;
    // True consumes the message (the window manager then deletes it).
    virtual bool OnMessage(TMessage* message) = 0;
};

class TWindowManager {
public:
    // Empty: no root, no focus, no script.
    TWindowManager();
    // Deletes the listeners, pops every modal window and deletes the removed windows; queued
    // messages are dropped undelivered.
    virtual ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // --- input ---
    // Consumes one platform event.
    void HandleEvent(const TEvent& event);
    // Pushes the window on the capture stack (unless already on top); returns the previous top
    // (the window itself when it was on top).
    TWindow* SetCapture(TWindow* window);
    // Pops the capture stack when the window is on top.
    void ReleaseCapture(TWindow* window);
    TWindow* GetCapture() const { return mCapture.empty() ? nullptr : mCapture.front(); }
    // The focus becomes window (null allowed), which is told through OnSetFocus.
    void SetFocus(TWindow* window);
    TWindow* GetFocus() const { return mFocus; }

    // --- messages ---
    // Queues the message (owned from now on) for the next update.
    void PostMessage(TMessage* message);
    // Delivers the message now to the window and up its parents to the first modal window,
    // then to the window script; the message is consumed in every case.
    void SendMessage(TWindow* window, TMessage* message);
    // Registers a listener (owned) that sees untargeted messages first.
    void AddMessageListener(TMessageListener* listener);
    // The window (already unlinked) is deleted at the start of the next event.
    void DeferDelete(TWindow* window);

    // --- the window script ---
    // Takes the window script; it runs as a per-frame task of the platform. A second one is refused.
    void SetScript(TWindowScript* script);
    TWindowScript* GetScript() const { return mScript; }
    // Runs the script file with the window as the script's current window.
    void RunWindowScript(TWindow* window, const char* scriptFile);
    // Lets scripts create windows of the type by name.
    void RegisterWindowType(const char* name, WindowCreator creator);
    // Label translation for script-made texts; returns the previous value.
    bool SetTranslateLabels(bool on);
    bool GetTranslateLabels() const { return mTranslateLabels; }

    // --- modal stack and drawing ---
    // Makes the window the root and the first modal window, sized to the viewport; the result
    // of its second Init.
    bool SetRoot(TWindow* root);
    TWindow* GetRoot() const { return mRoot; }
    // Pushes the modal window on top (as a child of the previous top) and focuses it.
    void PushModal(TWindow* window);
    // Modal windows on the stack.
    int GetModalCount() const { return static_cast<int>(mModalStack.size()); }
    // Removes the top modal window (deleted at the next event) and focuses the new top.
    void PopModal();
    // The top of the modal stack as a modal window, or null.
    TModalWindow* GetTopModal() const;
    // Delivers the messages, runs the frame tasks and redraws the invalidated windows.
    void Update();
    // Messages or invalidated windows wait for the next Update.
    bool HasUpdateWaiting() const { return !mQueue.empty() || (!mDirtyWindows.empty() && !mModalStack.empty()); }
    // Set while a movie plays over the game: updates then neither draw nor run frame tasks.
    void SetMoviePlaying(bool playing) { mMoviePlaying = playing; }
    bool IsMoviePlaying() const { return mMoviePlaying; }

    // --- used by windows ---
    // Records a window that was invalidated.
    void AddDirtyWindow(TWindow* window) { mDirtyWindows.insert(window); }
    bool IsDirtyWindow(TWindow* window) const { return mDirtyWindows.count(window) != 0; }
    // The next frame redraws everything from an empty picture.
    void SetForceRedraw() { mForceRedraw = true; }
    bool IsForceRedraw() const { return mForceRedraw; }
    // A dying window leaves everything that points at it.
    void ForgetWindow(TWindow* window);

private:
    void DeleteDeferred();
    void DrainMessages();
    void DispatchToWindow(TWindow* window, const TEvent& event, TIntPoint point, bool focusDone);
    bool CallHandler(TWindow* window, const TEvent& event, TIntPoint point);
    TWindow* HitTest(TIntPoint* point);
    void DeliverToScript(TMessage* message);
    void DrawTree(TWindow* window);

    TWindow* mRoot = nullptr;
    std::list<TWindow*> mModalStack;  // front = top (a non-modal window pushed by mistake stays a TWindow)
    std::list<TWindow*> mWindowsToDelete;
    std::atomic<bool> mMoviePlaying{false};
    std::list<TWindow*> mCapture;  // front = the window that captures the mouse
    std::unordered_set<TWindow*> mDirtyWindows;
    TWindow* mFocus = nullptr;
    TWindowScript* mScript = nullptr;
    bool mScriptOwned = false;  // no platform task list took it
    bool mForceRedraw = false;
    std::vector<TRect> mDrawnArea;  // the clip of every window drawn in the frame
    std::deque<TMessage*> mQueue;
    std::vector<TMessageListener*> mListeners;
    bool mTranslateLabels = false;
};

// The platform's window manager, or null without a platform.
TWindowManager* TheWindowManager();
