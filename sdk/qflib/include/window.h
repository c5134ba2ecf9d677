// The window tree's node, run-time class identity, the message object and the window
// animation task. The window manager (windowmanager.h) owns the tree and drives it.
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "displayhandler.h"
#include "rect.h"
#include "task.h"
#include "tstring.h"

class TWindow;
class TModalWindow;
class TButton;
class TText;
class TWindowAnimationTask;

// The identifier of a class: the address of one function that belongs to it.
using TClassId = const void*;
// Allocates a new window of one class (constructor only, not in any tree).
using WindowCreator = TWindow* (*)();

// The identifier made from a class's identifying function.
template <typename F>
inline TClassId ClassIdOf(F function)
{
    return reinterpret_cast<TClassId>(function);
}

// Window flags.
constexpr uint16_t kWindowModal = 0x1;        // a TModalWindow: stops message bubbling
constexpr uint16_t kWindowTakesFocus = 0x2;   // focused by a mouse-down on it or a descendant
constexpr uint16_t kWindowOpaque = 0x8;       // invalidation does not reach the parent
constexpr uint16_t kWindowBeginGroup = 0x10;  // starts a radio-button group
constexpr uint16_t kWindowVisible = 0x100;    // drawn and hit by the mouse
constexpr uint16_t kWindowNeedsRedraw = 0x800; // Draw runs in the next drawn frame

// Message types.
constexpr int kCloseWindow = 1;
constexpr int kDefaultAction = 2;
constexpr int kButtonPress = 3;
constexpr int kPressAnyKey = 4;
constexpr int kQuitNow = 5;
constexpr int kModalClosed = 6;
constexpr int kTextChanged = 7;
constexpr int kScriptAction = 8;
constexpr int kButtonHover = 9;
constexpr int kButtonPressed = 10;
constexpr int kButtonNormal = 11;

// A message delivered to windows by the window manager; whoever consumes it deletes it.
class TMessage {
public:
    // A message of the type with the text, for the target (null: untargeted).
    TMessage(int type, const TString& text, TWindow* target = nullptr);
    virtual ~TMessage();
    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;

    // True for this class's identifier (and the bases' in derived messages).
    virtual bool IsKindOf(TClassId id) const;
    static TClassId ClassId();

    int GetType() const { return mType; }
    const TString& GetText() const { return mText; }
    TWindow* GetTarget() const { return mTarget; }
    void SetType(int type) { mType = type; }
    void SetText(const TString& text) { mText = text; }
    void SetTarget(TWindow* target) { mTarget = target; }

private:
    int mType;
    TString mText;
    TWindow* mTarget;
};

class TWindow {
public:
    // No parent, no children, a zero rectangle, an empty name, visible.
    TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // --- virtual operations, in their documented order ---
    // True when id identifies this object's class or one of its bases.
    virtual bool IsKindOf(TClassId id) const;
    // Deletes the subtree and makes the window manager forget the window; unlink it first.
    virtual ~TWindow();
    // Set-up after joining the tree; false refuses the join.
    virtual bool Init();
    // After a script made and placed the window.
    virtual void OnCreate();
    // After the window's script table and children were built.
    virtual void PostCreate();
    // Draws the window's own content (called while kWindowNeedsRedraw is set).
    virtual void Draw();
    // Inserts the child at the front (topmost), grows this window to cover it, then Init when
    // init; false (and the child unlinked again) when Init refuses.
    virtual bool AddChild(TWindow* child, bool init);
    // Unlinks the child (invalidating its area) without deleting it; its parent becomes null.
    virtual void RemoveChild(TWindow* child);
    // Kept for the documented order of operations; does nothing.
    virtual void Spare1(int, int);
    // True when the message was handled.
    virtual bool OnMessage(TMessage* message);
    // One step of the window animation; false ends it.
    virtual bool Animate();
    // Mouse handlers; the point is in window-local coordinates. True: handled.
    virtual bool OnMouseDown(TIntPoint point);
    virtual bool OnMouseUp(TIntPoint point);
    virtual bool OnMouseMove(TIntPoint point);
    virtual bool OnMouseLeave();
    // Kept for the documented order of operations; returns false.
    virtual bool Spare2();
    // A typed character byte. True: handled.
    virtual bool OnChar(int ch);
    // A key (virtual-key byte) with the modifier bits kModShift, kModCtrl, kModAlt, kModExtended.
    virtual bool OnKeyDown(int key, int modifiers);
    virtual bool OnKeyUp(int key);
    // The window has just become the keyboard focus.
    virtual void OnSetFocus(TWindow* previousFocus);
    // Kept for the documented order of operations; does nothing.
    virtual void Spare3(int);
    // Records rect (null: the client rectangle) into the dirty rectangle; true when a recorded
    // rectangle grew.
    virtual bool AddDirtyRect(TRect* rect);

    // --- class identity ---
    static TWindow* CreateInstance();
    static TClassId ClassId();
    // Calls the creator; logs when the window is not of the creator's class. Null when it gives none.
    static TWindow* CreateWindow(WindowCreator creator);

    // --- tree ---
    // RemoveChild on every child and hands it to the window manager's deferred deletion.
    void DestroyChildren();
    // This window when its name matches, else the children front to back with depth - 1
    // (depth -1: unlimited, 0: only this window).
    TWindow* FindChild(const TString& name, int depth);
    TWindow* FindChild(const char* name, int depth) { return FindChild(TString(name), depth); }
    TWindow* GetParent() const { return mParent; }
    bool IsModal() const { return (mFlags & kWindowModal) != 0; }
    // The nearest modal ancestor (not the window itself), or null.
    TModalWindow* GetModalParent() const;
    // The children, front (newest, topmost) first.
    const std::list<TWindow*>& GetChildren() const { return mChildren; }
    // The first visible child from start (end: the front) backwards that contains the point
    // (edges included), else this window.
    TWindow* ChildAt(TIntPoint point);
    TWindow* ChildAt(TIntPoint point, std::list<TWindow*>::const_iterator start);

    // --- geometry ---
    int GetWidth() const { return mRect.right - mRect.left; }
    int GetHeight() const { return mRect.bottom - mRect.top; }
    // Left, top, right, bottom in the parent's coordinates.
    TRect GetRect() const { return mRect; }
    // {0, 0, width, height}.
    void GetClientRect(TRect* rect) const;
    // The rectangle in screen coordinates (the root's own origin is never added).
    void GetScreenRect(TRect* rect) const;
    TIntPoint LocalToScreen(TIntPoint point) const;
    TIntPoint ScreenToLocal(TIntPoint point) const;
    void LocalToScreen(TRect* rect) const;
    void ScreenToLocal(TRect* rect) const;
    // Moves the top left corner to (x, y) keeping the size; invalidates before and after.
    void SetPosition(int x, int y);
    // Right = left + width, bottom = top + height; invalidates the parent's old area and the window.
    void SetSize(int width, int height);
    const TString& GetName() const { return mName; }
    void SetName(const TString& name) { mName = name; }
    void SetName(const char* name) { mName = TString(name); }

    // --- flags ---
    uint16_t GetFlags() const { return mFlags; }
    void SetFlags(uint16_t flags) { mFlags = flags; }
    void AddFlags(uint16_t flags) { mFlags = static_cast<uint16_t>(mFlags | flags); }
    void ClearFlags(uint16_t flags) { mFlags = static_cast<uint16_t>(mFlags & ~flags); }
    bool IsVisible() const { return (mFlags & kWindowVisible) != 0; }
    // Shows or hides the window (the subtree keeps its own flags); a change repaints the area.
    void SetVisible(bool visible);
    bool NeedsRedraw() const { return (mFlags & kWindowNeedsRedraw) != 0; }

    // --- invalidation ---
    // Marks the rectangle (local coordinates; null: the whole window) for redrawing, and the
    // ancestors up to the first opaque one. A rectangle whose right or bottom is 0 is ignored.
    void Invalidate(const TRect* rect = nullptr);
    void Invalidate(const TRect& rect) { Invalidate(&rect); }
    // The dirty rectangle in local coordinates, or null.
    const TRect* GetDirtyRect() const { return mDirty.get(); }
    // Forgets the dirty rectangle (after the window was drawn).
    void ClearDirtyRect() { mDirty.reset(); }
    // Pushes the pending dirty area down into the children (before drawing).
    void ApplyDirty();

    // --- animation ---
    // Starts (or reschedules) this window's animation task in its modal parent's task list.
    void StartWindowAnimation(int32_t delay, bool repeat, bool fromNow, bool catchUp);
    TWindowAnimationTask* GetAnimationTask() const { return mAnimationTask; }

protected:
    // The invalidation core (rect in local coordinates, null: whole); with propagate the parent
    // follows. True when the window or an ancestor rewrote *rect (which then holds the result).
    bool InvalidateCore(TRect* rect, bool propagate);

    TWindow* mParent = nullptr;
    std::list<TWindow*> mChildren;
    TRect mRect;
    TString mName;
    uint16_t mFlags = kWindowVisible;
    std::unique_ptr<TRect> mDirty;
    TWindowAnimationTask* mAnimationTask = nullptr;

private:
    friend class TWindowAnimationTask;
    void InvalidateTree();
    bool PushDirty(TRect* area);
    // The parent is invalidated over this window's rectangle: the area a move or a hide uncovers.
    void InvalidateUncovered();
};

// The timed task that calls one window's Animate; it lives in the modal parent's task list.
class TWindowAnimationTask : public TTimedTask {
public:
    explicit TWindowAnimationTask(TWindow* window);
    // Clears the window's pointer to this task.
    ~TWindowAnimationTask() override;

    // The window's Animate, false without a window.
    bool Step() override;
    TWindow* GetWindow() const { return mWindow; }
    // The window is dying: the task ends at its next run.
    void ForgetWindow() { mWindow = nullptr; }

private:
    TWindow* mWindow;
};

// Casts that test the class: the window when it is of the class, else null (null gives null).
TModalWindow* CastToModal(TWindow* window);
TButton* CastToButton(TWindow* window);
TText* CastToText(TWindow* window);
