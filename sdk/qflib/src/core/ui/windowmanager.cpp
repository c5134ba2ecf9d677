/*
 * Routes platform events into the window tree, runs the message queue and redraws what was
 * invalidated. HandleEvent deletes the deferred windows first, then picks a target by capture,
 * focus or hit test; an event left unhandled up to a modal window can become a kPressAnyKey
 * message. Idle and redraw events lead to Update, which drains the messages and draws the modal
 * stack from the bottom up. The front of mModalStack is the top window. Stack, captures, focus,
 * dirty set and queue hold plain window pointers, so a dying window must go through ForgetWindow.
 */
#include "windowmanager.h"

#include "textline.h"

#include <algorithm>

#include "debug.h"
#include "modalwindow.h"
#include "sys/window.h"
#include "windowscript.h"

namespace {

constexpr int kLogicalWidth = 800;   // the picture all drawing code works in
constexpr int kLogicalHeight = 600;
constexpr int kTextClipMargin = 2;   // text windows draw slightly outside their rectangle

void RequestQuit()
{
    if (sys::TWindowSystem* windows = sys::GetWindowSystem()) windows->PostQuitMessage(0);
}

bool IsMouseEvent(int type)
{
    return type == kEventMouseDown || type == kEventMouseUp || type == kEventMouseMove;
}

bool IsEmpty(const TRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The text a modal window turns an unhandled event into; empty for none.
TString PressAnyKeyText(const TEvent& event)
{
    switch (event.type) {
        case kEventClose: return TString("close");
        case kEventMouseUp: return TString("mouse:up");
        case kEventKeyDown: {
            char raw[] = {'r', 'a', 'w', ':', static_cast<char>(event.param & 0xFF), '\0'};
            // The length is explicit because the key byte may be zero, which would otherwise end
            // the text after four characters.
            return TString(raw, 5);
        }
        case kEventChar: {
            // Characters are code points; the text carries the typed one as UTF-8.
            const std::string bytes = EncodeUtf8(static_cast<uint32_t>(event.param));
            return TString(bytes.c_str(), static_cast<int>(bytes.size()));
        }
        // Mouse presses, mouse moves and key releases end here, and the empty text means that no
        // message is posted.
        default: return TString("");
    }
}

}  // namespace

TWindowManager* TheWindowManager()
{
    TEngineHub* platform = GetHub();
    return platform != nullptr ? platform->GetWindowManager() : nullptr;
}

TWindowManager::TWindowManager() = default;

TWindowManager::~TWindowManager()
{
    for (TMessageListener* listener : mListeners) delete listener;
    mListeners.clear();
    mCapture.clear();
    mDirtyWindows.clear();
    while (!mModalStack.empty()) PopModal();
    // PopModal only queues its window for deletion, so this list is emptied after the stack.
    while (!mWindowsToDelete.empty()) {
        TWindow* window = mWindowsToDelete.front();
        // Taken off the list before the delete, because the window's destructor can reach
        // ForgetWindow, which edits the same list.
        mWindowsToDelete.pop_front();
        delete window;
    }
    for (TMessage* message : mQueue) delete message;
    mQueue.clear();
    // Comes last because PopModal and ForgetWindow still use the script. It is deleted here only
    // if no hub took it as a task.
    if (mScriptOwned) delete mScript;
}

// --- input ---

TWindow* TWindowManager::SetCapture(TWindow* window)
{
    TWindow* previous = GetCapture();
    if (previous == window) return window;
    // Captures nest: the newest is in front, and releasing it brings the previous one back.
    mCapture.push_front(window);
    return previous;
}

void TWindowManager::ReleaseCapture(TWindow* window)
{
    // Only the window in front can release; a call from another one changes nothing.
    if (!mCapture.empty() && mCapture.front() == window) mCapture.pop_front();
}

void TWindowManager::SetFocus(TWindow* window)
{
    TWindow* previous = mFocus;
    // Set before the callback, so OnSetFocus already sees the new state and may move the focus on.
    // The window losing the focus is not called, only passed along.
    mFocus = window;
    if (window != nullptr) window->OnSetFocus(previous);
}

void TWindowManager::HandleEvent(const TEvent& event)
{
    if (event.type == kEventNone) return;
    TEngineHub* platform = GetHub();
    if (platform != nullptr && platform->TestAndClearRepaint() && mRoot != nullptr) mRoot->Invalidate(nullptr);
    // Deleting here, before the event is routed, lets handlers destroy their own window during a
    // dispatch.
    DeleteDeferred();
    // With no modal window left there is nobody to serve, so the program is asked to quit.
    if (mModalStack.empty()) {
        RequestQuit();
        return;
    }
    TWindow* top = mModalStack.front();
    const TIntPoint point{event.x, event.y};
    switch (event.type) {
        case kEventIdle:
            // Task group 0 runs on each idle event, group 1 only in Update when a frame is about
            // to be drawn.
            if (TModalWindow* modal = CastToModal(top)) modal->RunTasks(0);
            Update();
            return;
        case kEventMouseDown:
        case kEventMouseUp:
        case kEventMouseMove:
            // A captured window gets the mouse even when the pointer is outside it, so its local
            // point can be negative or beyond its size.
            if (TWindow* capture = GetCapture()) {
                DispatchToWindow(capture, event, capture->ScreenToLocal(point), false);
                return;
            }
            {
                TIntPoint local = point;
                TWindow* target = HitTest(&local);
                DispatchToWindow(target, event, local, false);
            }
            return;
        case kEventMouseLeave:
            if (TWindow* capture = GetCapture()) capture->OnMouseLeave();
            return;
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventChar:
            DispatchToWindow(mFocus != nullptr ? mFocus : top, event, point, false);
            return;
        case kEventRedraw:
            top->Invalidate(nullptr);
            Update();
            return;
        case kEventActivate: return;
        // A close event has no handler in CallHandler, so it ends at the top modal window and
        // becomes the text "close".
        default: DispatchToWindow(top, event, point, false); return;
    }
}

TWindow* TWindowManager::HitTest(TIntPoint* point)
{
    // Needs a non-empty stack, which HandleEvent has checked. Windows below the top modal one are
    // never hit.
    TWindow* window = mModalStack.front();
    *point = window->ScreenToLocal(*point);
    for (;;) {
        TWindow* child = window->ChildAt(*point);
        if (child == window) return window;
        TRect r = child->GetRect();
        *point = {point->x - r.left, point->y - r.top};
        window = child;
    }
}

bool TWindowManager::CallHandler(TWindow* window, const TEvent& event, TIntPoint point)
{
    switch (event.type) {
        case kEventMouseDown: return window->OnMouseDown(point);
        case kEventMouseUp: return window->OnMouseUp(point);
        case kEventMouseMove: return window->OnMouseMove(point);
        case kEventKeyDown: return window->OnKeyDown(event.param & 0xFF, event.x);
        case kEventKeyUp: return window->OnKeyUp(event.param & 0xFF);
        // Passed whole, unlike the key codes, because a code point can exceed 255.
        case kEventChar: return window->OnChar(event.param);
        default: return false;
    }
}

void TWindowManager::DispatchToWindow(TWindow* window, const TEvent& event, TIntPoint point, bool focusDone)
{
    while (window != nullptr) {
        const bool handled = CallHandler(window, event, point);
        // Focus goes to the nearest window, from the handler upwards, that has kWindowTakesFocus.
        // It moves after the handler ran, even if that returned true, and focusDone keeps windows
        // tried later from taking it again.
        if (event.type == kEventMouseDown && !focusDone) {
            for (TWindow* w = window; w != nullptr; w = w->GetParent()) {
                if ((w->GetFlags() & kWindowTakesFocus) == 0) continue;
                SetFocus(w);
                focusDone = true;
                break;
            }
        }
        if (handled) return;
        // A modal window is the end of the road, so events do not leak to the windows beneath it.
        if (window->IsModal()) {
            TString text = PressAnyKeyText(event);
            if (text.Length() > 0) PostMessage(new TMessage(kPressAnyKey, text));
            return;
        }
        TWindow* parent = window->GetParent();
        if (parent == nullptr) return;
        if (!IsMouseEvent(event.type)) {
            // Keyboard and other events bubble straight up.
            window = parent;
            continue;
        }
        TRect r = window->GetRect();
        // Back to the parent's coordinates, the ones ChildAt and the siblings' rectangles use.
        point = {point.x + r.left, point.y + r.top};
        const auto& siblings = parent->GetChildren();
        auto below = std::find(siblings.begin(), siblings.end(), window);
        // The search starts one past the current window, so an unhandled mouse event falls to the
        // next visible sibling under the same point, and to the parent when there is none.
        if (below != siblings.end()) ++below;
        TWindow* next = parent->ChildAt(point, below);
        if (next != parent) {
            TRect n = next->GetRect();
            point = {point.x - n.left, point.y - n.top};
        }
        window = next;
    }
}

// --- messages ---

void TWindowManager::PostMessage(TMessage* message)
{
    // The queue owns the message from here on, and the caller must not use it again.
    if (message != nullptr) mQueue.push_back(message);
}

void TWindowManager::AddMessageListener(TMessageListener* listener)
{
    // Listeners belong to the manager, whose destructor deletes them.
    if (listener != nullptr) mListeners.push_back(listener);
}

void TWindowManager::SendMessage(TWindow* window, TMessage* message)
{
    if (message == nullptr) return;
    // Takes over the message: on each path it is either deleted or handed to the script, so the
    // caller must not touch it afterwards.
    for (TWindow* w = window; w != nullptr; w = w->GetParent()) {
        if (w->OnMessage(message)) {
            delete message;
            return;
        }
        if (w->IsModal()) {
            DeliverToScript(message);
            return;
        }
    }
    // Reached when the chain of parents ends without a modal window; the script does not get such
    // a message.
    delete message;
}

void TWindowManager::DeliverToScript(TMessage* message)
{
    if (mScript == nullptr) {
        delete message;
        return;
    }
    mScript->ReceiveMessage(message, nullptr);
}

void TWindowManager::DrainMessages()
{
    // Messages posted by a handler are picked up by this same loop, so they are delivered before
    // the frame is drawn.
    while (!mQueue.empty()) {
        TMessage* message = mQueue.front();
        // Removed before delivery. A handler may delete the target window, and ForgetWindow would
        // then delete this message too if it were still queued.
        mQueue.pop_front();
        if (message->GetType() == kQuitNow) RequestQuit();
        // Listeners see only messages without a target, and the first one to return true consumes
        // the message.
        if (message->GetTarget() == nullptr) {
            bool consumed = false;
            for (TMessageListener* listener : mListeners) {
                if (listener->OnMessage(message)) {
                    consumed = true;
                    break;
                }
            }
            if (consumed) {
                delete message;
                continue;
            }
            TWindow* target = mFocus != nullptr ? mFocus : GetTopModal();
            if (target == nullptr) {
                delete message;
                continue;
            }
            message->SetTarget(target);
        }
        SendMessage(message->GetTarget(), message);
    }
}

// --- deletion ---

void TWindowManager::DeferDelete(TWindow* window)
{
    if (window == nullptr) return;
    // A second request for the same window is ignored, as it would lead to a double delete.
    if (std::find(mWindowsToDelete.begin(), mWindowsToDelete.end(), window) != mWindowsToDelete.end()) return;
    mWindowsToDelete.push_back(window);
}

void TWindowManager::DeleteDeferred()
{
    // Without this return, every event would invalidate the whole top window below.
    if (mWindowsToDelete.empty()) return;
    while (!mWindowsToDelete.empty()) {
        TWindow* window = mWindowsToDelete.front();
        mWindowsToDelete.pop_front();
        delete window;
    }
    // The set is cleared before the Invalidate, which registers the top window anew; the other
    // order would lose that entry.
    mDirtyWindows.clear();
    if (!mModalStack.empty()) mModalStack.front()->Invalidate(nullptr);
}

void TWindowManager::ForgetWindow(TWindow* window)
{
    mDirtyWindows.erase(window);
    if (mFocus == window) mFocus = nullptr;
    mCapture.remove(window);
    mModalStack.remove(window);
    mWindowsToDelete.remove(window);
    if (mRoot == window) mRoot = nullptr;
    // Messages addressed to the window are deleted along with their entries, since their target
    // pointer would dangle.
    std::erase_if(mQueue, [window](TMessage* message) {
        if (message->GetTarget() != window) return false;
        delete message;
        return true;
    });
    if (mScript != nullptr) mScript->RemoveWindow(window);
}

// --- the window script ---

void TWindowManager::SetScript(TWindowScript* script)
{
    ASSERT(!mScript);
    // The first script stays; a later one is not taken over and remains with the caller.
    if (mScript != nullptr || script == nullptr) return;
    mScript = script;
    // Pushes the current top window, so that the PopWindow in a later PopModal has something to
    // match.
    if (!mModalStack.empty()) mScript->PushWindow(mModalStack.front());
    if (TEngineHub* platform = GetHub()) {
        platform->AddTask(script);
    } else {
        mScriptOwned = true;
    }
}

void TWindowManager::RunWindowScript(TWindow* window, const char* scriptFile)
{
    ASSERT(mScript);
    if (mScript == nullptr) return;
    // The window is the script's current one only while the file runs.
    mScript->PushWindow(window);
    mScript->RunScript(scriptFile);
    mScript->PopWindow();
}

void TWindowManager::RegisterWindowType(const char* name, WindowCreator creator)
{
    ASSERT(mScript);
    if (mScript == nullptr) return;
    mScript->RegisterWindowType(name, creator);
}

bool TWindowManager::SetTranslateLabels(bool on)
{
    bool previous = mTranslateLabels;
    mTranslateLabels = on;
    return previous;
}

// --- modal stack ---

bool TWindowManager::SetRoot(TWindow* root)
{
    if (root == nullptr) return false;
    // Set before PushModal, whose Invalidate compares against the root and so forces a full first
    // redraw.
    mRoot = root;
    PushModal(root);
    if (TEngineHub* platform = GetHub()) {
        TRect viewport;
        platform->GetViewport(&viewport);
        root->SetSize(viewport.right - viewport.left, viewport.bottom - viewport.top);
    }
    return root->Init();
}

TModalWindow* TWindowManager::GetTopModal() const
{
    return mModalStack.empty() ? nullptr : CastToModal(mModalStack.front());
}

void TWindowManager::PushModal(TWindow* w)
{
    if (w == nullptr) return;
    ASSERT(w->IsModal());
    if (!mCapture.empty()) {
        std::list<TWindow*> captured;
        // Swapped out first, so an OnMouseLeave that releases or sets a capture cannot disturb the
        // loop; whatever it captured is dropped right after.
        captured.swap(mCapture);
        for (TWindow* window : captured) window->OnMouseLeave();
        mCapture.clear();
    }
    TWindow* previous = mModalStack.empty() ? nullptr : mModalStack.front();
    mModalStack.push_front(w);
    // The new window becomes a child of the one it covers, which gives it a parent for sizes and
    // coordinates.
    if (previous != nullptr) previous->AddChild(w, false);
    SetFocus(w);
    if (mScript != nullptr) mScript->PushWindow(w);
    bool success = w->Init();
    ASSERT(success && "w->Init()");
    TWindow* parent = w->GetParent();
    // A width still 0 after Init means that no size was chosen, and the window fills its parent.
    if (w->GetWidth() == 0 && parent != nullptr) w->SetSize(parent->GetWidth(), parent->GetHeight());
    w->Invalidate(nullptr);
}

void TWindowManager::PopModal()
{
    if (mModalStack.empty()) return;
    TWindow* top = mModalStack.front();
    TRect area;
    // Read before RemoveChild, because without a parent the window would report its rectangle at
    // 0,0.
    top->GetScreenRect(&area);
    if (TWindow* parent = top->GetParent()) parent->RemoveChild(top);
    // Only deferred, since a window may be popped from one of its own handlers.
    DeferDelete(top);
    mModalStack.pop_front();
    if (mScript != nullptr) mScript->PopWindow();
    if (!mModalStack.empty()) SetFocus(mModalStack.front());
    // The root has no offset, so screen coordinates are also its local ones.
    if (mRoot != nullptr) mRoot->Invalidate(&area);
}

// --- drawing ---

void TWindowManager::Update()
{
    // Runs before the checks below, so messages keep flowing while a movie plays or a flip is
    // pending.
    DrainMessages();
    if (mMoviePlaying) return;
    TEngineHub* platform = GetHub();
    if (platform == nullptr || !platform->IsFlipDone()) return;
    if (mDirtyWindows.empty() || mModalStack.empty()) return;
    // These tasks run before the dirty set is copied, so what they invalidate belongs to this
    // frame.
    platform->RunTasks(1);
    if (TModalWindow* top = GetTopModal()) top->RunTasks(1);
    // A copy is needed because ApplyDirty registers more windows in the set while the loop runs.
    std::vector<TWindow*> dirty(mDirtyWindows.begin(), mDirtyWindows.end());
    for (TWindow* window : dirty) window->ApplyDirty();
    // A frame that cannot begin keeps what is waiting for the next one.
    if (!platform->BeginDraw(!mForceRedraw)) return;
    mDirtyWindows.clear();
    mDrawnArea.clear();
    // Reversed, so the bottom window is drawn first and the top one over it.
    std::vector<TWindow*> modals(mModalStack.rbegin(), mModalStack.rend());
    for (TWindow* modal : modals) DrawTree(modal);
    // Windows draw inside their clip only, so the rest of the picture is the last one; a
    // forced redraw may change it all.
    if (!mForceRedraw) platform->SetChangedArea(mDrawnArea);
    platform->EndDraw(true);
    // Cleared only after a finished frame; when BeginDraw fails, the request stays for the next
    // try.
    mForceRedraw = false;
}

void TWindowManager::DrawTree(TWindow* window)
{
    if (!window->IsVisible()) return;
    TEngineHub* platform = GetHub();
    TRect clip;
    window->GetScreenRect(&clip);
    if (CastToText(window) != nullptr) {
        // The margin is cut at the picture's edge: a left of 1 gives -1 and becomes 0, a right of
        // 799 gives 801 and becomes 800.
        clip = {std::max(clip.left - kTextClipMargin, 0), std::max(clip.top - kTextClipMargin, 0),
                std::min(clip.right + kTextClipMargin, kLogicalWidth),
                std::min(clip.bottom + kTextClipMargin, kLogicalHeight)};
    }
    TRect viewport;
    platform->GetViewport(&viewport);
    clip.Intersect(clip, viewport);
    // Leaves before PushViewport, so pushes and pops stay balanced. The children are skipped as
    // well.
    if (IsEmpty(clip)) return;
    platform->PushViewport(clip.left, clip.top, clip.right, clip.bottom);
    if (window->NeedsRedraw()) {
        // Cleared before Draw, so a window that invalidates itself while drawing keeps the flag
        // for the next frame.
        window->ClearFlags(kWindowNeedsRedraw);
        mDrawnArea.push_back(clip);
        // A window asked to redraw a part draws the same picture elsewhere (ancestors of an
        // invalidated window redraw under it only); a text's glyphs may reach its margin.
        const TRect* dirty = window->GetDirtyRect();
        if (dirty != nullptr && CastToText(window) == nullptr) {
            TRect screen;
            window->GetScreenRect(&screen);
            const TRect onScreen{dirty->left + screen.left, dirty->top + screen.top, dirty->right + screen.left,
                                 dirty->bottom + screen.top};
            // A window at 100,100 with clip {100, 100, 200, 200} and dirty area {0, 0, 20, 20}
            // reports only {100, 100, 120, 120} as changed.
            mDrawnArea.back().Intersect(clip, onScreen);
        }
        window->Draw();
    }
    const auto& children = window->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Modal children are skipped because Update draws each window of the stack itself, and
        // they would otherwise be drawn twice.
        if (!(*it)->IsModal()) DrawTree(*it);
    }
    platform->PopViewport();
    // Done even if only the children needed drawing, so an old area is not merged into the next
    // frame's.
    window->ClearDirtyRect();
}
