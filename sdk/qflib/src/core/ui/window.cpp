/*
 * Keeps a tree of windows, each with a rectangle in its parent's coordinates, and records which
 * areas must be redrawn. Invalidate adds to a window's dirty rectangle, registers the window with
 * the window manager and climbs through the parents until an opaque window stops it; ApplyDirty
 * later carries the collected area down to the children. A parent owns the children in its list
 * and deletes them in its destructor. Animation goes through a task given to the nearest modal
 * ancestor, and window and task point at each other until one of them goes.
 */
#include "window.h"

#include <algorithm>

#include "button.h"
#include "debug.h"
#include "modalwindow.h"
#include "text.h"
#include "windowmanager.h"

namespace {

TRect Offset(const TRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Edges included, as for hit tests.
bool Overlaps(const TRect& a, const TRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// --- TMessage ---

TMessage::TMessage(int type, const TString& text, TWindow* target) : mType(type), mText(text), mTarget(target) {}

TMessage::~TMessage() = default;

TClassId TMessage::ClassId()
{
    return ClassIdOf(&TMessage::ClassId);
}

bool TMessage::IsKindOf(TClassId id) const
{
    return id == ClassId();
}

// --- TWindow: identity and lifecycle ---

TWindow::TWindow() = default;

TWindow::~TWindow()
{
    if (mAnimationTask != nullptr) {
        mAnimationTask->ForgetWindow();
        delete mAnimationTask;  // its list lets go of it
        mAnimationTask = nullptr;
    }
    // The parent's child list is not changed here, so a window that is still in a tree has to
    // leave it through RemoveChild before it is deleted.
    if (mParent != nullptr) mParent->Invalidate(&mRect);
    for (TWindow* child : mChildren) {
        child->mParent = nullptr;  // this window is going: nothing to invalidate up here
        delete child;
    }
    mChildren.clear();
    mDirty.reset();
    // Clears the manager's focus, capture, stack and queue entries for this window, which would
    // otherwise dangle. The children have already done the same in their own destructors.
    if (TWindowManager* manager = TheWindowManager()) manager->ForgetWindow(this);
}

TWindow* TWindow::CreateInstance()
{
    return new TWindow();
}

TClassId TWindow::ClassId()
{
    return ClassIdOf(&TWindow::CreateInstance);
}

bool TWindow::IsKindOf(TClassId id) const
{
    return id == ClassId();
}

TWindow* TWindow::CreateWindow(WindowCreator creator)
{
    if (creator == nullptr) return nullptr;
    TWindow* p = creator();
    if (p == nullptr) return nullptr;
    TClassId id = ClassIdOf(creator);
    // The creator's address also serves as the class identity, so a class must build its ClassId
    // from the same function that callers pass here.
    ASSERT(p->IsKindOf(id));
    return p;
}

// The defaults let a plain window work unchanged: Init succeeds, and the input handlers return
// false, which makes the manager offer the event to the next window.
bool TWindow::Init() { return true; }
void TWindow::OnCreate() {}
void TWindow::PostCreate() {}
void TWindow::Draw() {}
void TWindow::Spare1(int, int) {}
bool TWindow::OnMessage(TMessage*) { return false; }
bool TWindow::Animate() { return false; }
bool TWindow::OnMouseDown(TIntPoint) { return false; }
bool TWindow::OnMouseUp(TIntPoint) { return false; }
bool TWindow::OnMouseMove(TIntPoint) { return false; }
bool TWindow::OnMouseLeave() { return false; }
bool TWindow::Spare2() { return false; }
bool TWindow::OnChar(int) { return false; }
bool TWindow::OnKeyDown(int, int) { return false; }
bool TWindow::OnKeyUp(int) { return false; }
void TWindow::OnSetFocus(TWindow*) {}
void TWindow::Spare3(int) {}

// --- tree ---

bool TWindow::AddChild(TWindow* child, bool init)
{
    if (child == nullptr) return false;
    if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) {
        // The front of the list is the topmost child: ChildAt meets it first, and drawing walks
        // the list backwards so that it is painted last.
        mChildren.push_front(child);
        child->mParent = this;
        // The child's rectangle is in this window's coordinates: grow by its extent there.
        mRect.right = std::max(mRect.right, mRect.left + child->mRect.right);
        // With top 20 and a child bottom of 50, bottom becomes at least 70. The window only grows
        // here; removing a child does not shrink it.
        mRect.bottom = std::max(mRect.bottom, mRect.top + child->mRect.bottom);
    }
    // PushModal passes false because it calls Init itself, after focus and script are set up.
    if (!init) return true;
    if (child->Init()) return true;
    // A failed Init undoes the link but not the growth, and the child is not deleted, so it stays
    // with the caller.
    child->mParent = nullptr;
    mChildren.remove(child);
    return false;
}

void TWindow::RemoveChild(TWindow* child)
{
    if (child == nullptr) return;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) {
        // Marks the place the child covered, while its rectangle still refers to this window. The
        // child is not deleted; from here on the caller is responsible for it.
        Invalidate(&child->mRect);
        mChildren.erase(it);
    }
    child->mParent = nullptr;
}

void TWindow::DestroyChildren()
{
    TWindowManager* manager = TheWindowManager();
    // RemoveChild edits the list, so the loop takes the front until nothing is left instead of
    // iterating.
    while (!mChildren.empty()) {
        TWindow* child = mChildren.front();
        RemoveChild(child);
        if (manager != nullptr) {
            // Deletion waits for the manager's next DeleteDeferred, so a child may be destroyed
            // while one of its own handlers is still running.
            manager->DeferDelete(child);
        } else {
            delete child;
        }
    }
}

TWindow* TWindow::FindChild(const TString& name, int depth)
{
    if (mName == name) return this;
    if (depth == 0) return nullptr;
    for (TWindow* child : mChildren) {
        // Depth 0 tests this window alone and 1 adds its direct children; a negative depth stays
        // at -1, never reaches 0 and so searches the whole subtree.
        if (TWindow* hit = child->FindChild(name, depth < 0 ? -1 : depth - 1)) return hit;
    }
    return nullptr;
}

TModalWindow* TWindow::GetModalParent() const
{
    // The walk starts at the parent, so a modal window gets the modal one around it, not itself.
    for (TWindow* w = mParent; w != nullptr; w = w->mParent) {
        if (w->IsModal()) return CastToModal(w);
    }
    return nullptr;
}

TWindow* TWindow::ChildAt(TIntPoint point)
{
    return ChildAt(point, mChildren.cbegin());
}

TWindow* TWindow::ChildAt(TIntPoint point, std::list<TWindow*>::const_iterator start)
{
    // Starting at a later iterator skips the windows above it, which lets the manager look for
    // what lies beneath a given sibling. The result is this window, not null, when no child is
    // hit.
    for (auto it = start; it != mChildren.cend(); ++it) {
        TWindow* child = *it;
        if (child->IsVisible() && child->mRect.Contains(point.x, point.y)) return child;
    }
    return this;
}

// --- geometry ---

void TWindow::GetClientRect(TRect* rect) const
{
    ASSERT(rect);
    if (rect == nullptr) return;
    *rect = {0, 0, GetWidth(), GetHeight()};
}

void TWindow::GetScreenRect(TRect* rect) const
{
    ASSERT(rect);
    if (rect == nullptr) return;
    // A window without a parent counts as being at 0,0 whatever its own left and top are. PopModal
    // therefore has to ask for the screen rectangle before it unlinks a window.
    if (mParent == nullptr) {
        GetClientRect(rect);
        return;
    }
    TRect parent;
    mParent->GetScreenRect(&parent);
    *rect = Offset(mRect, parent.left, parent.top);
}

TIntPoint TWindow::LocalToScreen(TIntPoint point) const
{
    TRect screen;
    GetScreenRect(&screen);
    return {point.x + screen.left, point.y + screen.top};
}

TIntPoint TWindow::ScreenToLocal(TIntPoint point) const
{
    TRect screen;
    GetScreenRect(&screen);
    return {point.x - screen.left, point.y - screen.top};
}

void TWindow::LocalToScreen(TRect* rect) const
{
    if (rect == nullptr) return;
    TRect screen;
    GetScreenRect(&screen);
    *rect = Offset(*rect, screen.left, screen.top);
}

void TWindow::ScreenToLocal(TRect* rect) const
{
    if (rect == nullptr) return;
    TRect screen;
    GetScreenRect(&screen);
    *rect = Offset(*rect, -screen.left, -screen.top);
}

void TWindow::SetPosition(int x, int y)
{
    Invalidate(nullptr);
    // An opaque window keeps its own invalidations from its parent, but what it uncovers is the parent's.
    if ((mFlags & kWindowOpaque) != 0) InvalidateUncovered();
    // The old width and height are read before the assignment, so a move keeps the size.
    mRect = {x, y, x + GetWidth(), y + GetHeight()};
    Invalidate(nullptr);
}

void TWindow::SetSize(int width, int height)
{
    // Must run before the rectangle changes, since a smaller window uncovers parts of its old
    // area.
    InvalidateUncovered();
    mRect.right = mRect.left + width;
    mRect.bottom = mRect.top + height;
    Invalidate(nullptr);
}

void TWindow::SetVisible(bool visible)
{
    if (visible == IsVisible()) return;
    if (visible) {
        AddFlags(kWindowVisible);
        Invalidate(nullptr);
    } else {
        ClearFlags(kWindowVisible);
        // A hidden window has nothing to draw itself; the parent has to repaint what was behind
        // it.
        InvalidateUncovered();
    }
}

void TWindow::InvalidateUncovered()
{
    if (mParent != nullptr) mParent->Invalidate(&mRect);
}

// --- invalidation ---

void TWindow::Invalidate(const TRect* rect)
{
    if (rect == nullptr) {
        InvalidateCore(nullptr, true);
        return;
    }
    // A right or bottom edge of 0 is taken as an empty area and ignored.
    if (rect->right == 0 || rect->bottom == 0) return;
    TRect area = *rect;
    InvalidateCore(&area, true);
}

bool TWindow::InvalidateCore(TRect* rect, bool propagate)
{
    const TRect area = rect != nullptr ? *rect : mRect;
    bool changed = AddDirtyRect(rect);
    if (rect == nullptr || *rect == area) changed = false;
    AddFlags(kWindowNeedsRedraw);
    TWindowManager* manager = TheWindowManager();
    if (manager != nullptr) {
        manager->AddDirtyWindow(this);
        // Invalidating a whole window that has exactly the root's rectangle changes the entire
        // picture, so partial updating is switched off for the next frame.
        if (rect == nullptr && manager->GetRoot() != nullptr && mRect == manager->GetRoot()->GetRect())
            manager->SetForceRedraw();
    }
    if (!(propagate || changed) || (mFlags & kWindowOpaque) != 0 || mParent == nullptr) return changed;
    // This window's rectangle is already in the parent's coordinates and needs no offset, unlike a
    // partial area: {5, 5, 15, 15} in a window at 100,50 becomes {105, 55, 115, 65}.
    if (rect == nullptr) {
        TRect own = mRect;
        mParent->InvalidateCore(&own, true);
        return changed;
    }
    TRect inParent = Offset(*rect, mRect.left, mRect.top);
    if (mParent->InvalidateCore(&inParent, true)) {
        TRect clipped;
        clipped.Intersect(inParent, mRect);
        *rect = Offset(clipped, -mRect.left, -mRect.top);
        changed = true;
    }
    return changed;
}

bool TWindow::AddDirtyRect(TRect* rect)
{
    // A window keeps a single dirty rectangle, so separate areas merge into their bounds: {0, 0,
    // 10, 10} and {90, 90, 100, 100} become {0, 0, 100, 100}.
    TRect wanted;
    if (rect != nullptr) {
        wanted = *rect;
    } else {
        GetClientRect(&wanted);
    }
    if (!mDirty) {
        mDirty = std::make_unique<TRect>(wanted);
        return false;
    }
    if (*mDirty == wanted) return false;
    mDirty->Union(*mDirty, wanted);
    return true;
}

void TWindow::InvalidateTree()
{
    for (TWindow* child : mChildren) {
        // Passing false keeps the mark from climbing back up to the window the walk came from.
        child->InvalidateCore(nullptr, false);
        child->InvalidateTree();
    }
}

bool TWindow::PushDirty(TRect* area)
{
    // The area comes in the coordinates of this window's parent, the same as mRect, and touching
    // edges already count as overlap.
    if (!Overlaps(*area, mRect)) return false;
    TRect overlap;
    overlap.Intersect(*area, mRect);
    // Shifted to this window's own origin, which is the system its children's rectangles use.
    TRect local = Offset(overlap, -mRect.left, -mRect.top);
    InvalidateCore(&local, false);
    for (TWindow* child : mChildren) {
        if (child->PushDirty(&local)) break;
    }
    TRect united;
    united.Union(*area, Offset(local, mRect.left, mRect.top));
    if (united == *area) return false;
    *area = united;
    return true;
}

void TWindow::ApplyDirty()
{
    // A window without children has nobody to pass its area to, so its dirty rectangle simply
    // stays for drawing.
    if (!NeedsRedraw() || mChildren.empty()) return;
    if (mDirty) {
        // PushDirty expects parent coordinates, while mDirty is local.
        TRect area = Offset(*mDirty, mRect.left, mRect.top);
        if (!PushDirty(&area)) return;
        mDirty.reset();
    }
    InvalidateTree();
}

// --- animation ---

void TWindow::StartWindowAnimation(int32_t delay, bool repeat, bool fromNow, bool catchUp)
{
    // A window has at most one task; a later call only reschedules it.
    if (mAnimationTask == nullptr) {
        TModalWindow* modal = GetModalParent();
        ASSERT(modal && "StartWindowAnimation called on a window outside of the hierarchy");
        if (modal == nullptr) return;
        mAnimationTask = new TWindowAnimationTask(this);
        modal->AddTask(mAnimationTask);
    }
    mAnimationTask->Schedule(delay, repeat, fromNow, catchUp);
}

TWindowAnimationTask::TWindowAnimationTask(TWindow* window) : mWindow(window) {}

TWindowAnimationTask::~TWindowAnimationTask()
{
    // If the task is deleted first, the window's pointer is cleared here, so the next
    // StartWindowAnimation creates a new task.
    if (mWindow != nullptr && mWindow->mAnimationTask == this) mWindow->mAnimationTask = nullptr;
}

bool TWindowAnimationTask::Step()
{
    return mWindow != nullptr && mWindow->Animate();
}

// --- casts ---

TModalWindow* CastToModal(TWindow* window)
{
    // The kind check is what makes the static_cast valid. Null gives null, so callers may pass a
    // lookup result straight in.
    if (window == nullptr || !window->IsKindOf(TModalWindow::ClassId())) return nullptr;
    return static_cast<TModalWindow*>(window);
}

TButton* CastToButton(TWindow* window)
{
    if (window == nullptr || !window->IsKindOf(TButton::ClassId())) return nullptr;
    return static_cast<TButton*>(window);
}

TText* CastToText(TWindow* window)
{
    if (window == nullptr || !window->IsKindOf(TText::ClassId())) return nullptr;
    return static_cast<TText*>(window);
}
