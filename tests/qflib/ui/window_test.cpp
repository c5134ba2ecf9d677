// The window tree: children, geometry, invalidation and the dirty push-down, class identity,
// destruction, and the window animation task.
#include "uifixture.h"

#include "bitmap.h"
#include "button.h"
#include "layeredwindow.h"

namespace ui {
namespace {

using WindowTest = UiTest;

// A window that widens every dirty rectangle to itself, as text windows do.
class TWholeRedrawWindow : public TWindow {
public:
    explicit TWholeRedrawWindow(TRect rect) { mRect = rect; }
    // The return value tells the caller that the rectangle was widened. The parent's push-down
    // depends on it, because its own recorded area is then too small.
    bool AddDirtyRect(TRect* rect) override
    {
        if (rect == nullptr) return false;
        // Overwrites the caller's rectangle with the whole client area before the base class
        // records it. For a window at {20, 20, 120, 60} that is {0, 0, 100, 40}.
        GetClientRect(rect);
        TWindow::AddDirtyRect(rect);
        return true;
    }
};

TEST_F(WindowTest, AddChildInsertsAtTheFrontGrowsTheParentAndUndoesARefusedInit)
{
    TWindow parent;
    parent.SetPosition(100, 100);
    parent.SetSize(10, 10);
    auto* a = new TProbeWindow("a", {0, 0, 5, 5}, nullptr);
    auto* b = new TProbeWindow("b", {20, 30, 60, 70}, nullptr);
    EXPECT_TRUE(parent.AddChild(a, true));
    EXPECT_TRUE(parent.AddChild(b, false));
    EXPECT_TRUE(parent.AddChild(b, false));  // already there: not inserted twice
    // The newest child comes first, and the repeated AddChild has neither moved nor doubled b.
    EXPECT_EQ(parent.GetChildren(), (std::list<TWindow*>{b, a}));
    EXPECT_EQ(b->GetParent(), &parent);
    // Grown by the child's extent in the parent's own coordinates.
    EXPECT_EQ(parent.GetRect(), (TRect{100, 100, 160, 170}));

    auto* refused = new TProbeWindow("r", {0, 0, 300, 5}, nullptr);
    refused->initResult = false;
    EXPECT_FALSE(parent.AddChild(refused, true));
    EXPECT_EQ(parent.GetChildren(), (std::list<TWindow*>{b, a}));
    EXPECT_EQ(refused->GetParent(), nullptr);
    // The refused child reached 300, so the right edge went to 100 + 300 before Init was asked.
    EXPECT_EQ(parent.GetRect().right, 400);  // the growth stays
    // A refused window has no parent, so it still belongs to the caller.
    delete refused;

    parent.RemoveChild(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(parent.GetChildren(), (std::list<TWindow*>{b}));
    delete a;
}

TEST_F(WindowTest, FindChildHonoursDepthAndPrefersTheFrontChild)
{
    TWindow top;
    top.SetName("top");
    TWindow* older = Probe(&top, "older", {});
    TWindow* deep = Probe(older, "x", {});
    TWindow* newer = Probe(&top, "newer", {});
    // The tree now has an x two levels down under older, and gets another three levels down under
    // newer. As newer was added last, it is the front child.
    TWindow* shallow = Probe(newer, "y", {});
    TWindow* deeper = Probe(shallow, "x", {});

    EXPECT_EQ(top.FindChild("top", 0), &top);
    // Depth 0 looks at the window itself and nothing below it, depth 1 adds its children, and -1
    // sets no limit.
    EXPECT_EQ(top.FindChild("newer", 0), nullptr);
    EXPECT_EQ(top.FindChild("newer", 1), newer);
    EXPECT_EQ(top.FindChild("x", 2), deep);     // the newer branch's x is one level deeper
    EXPECT_EQ(top.FindChild("x", -1), deeper);  // depth first, front child first
    EXPECT_EQ(top.FindChild("missing", -1), nullptr);
}

TEST_F(WindowTest, ScreenGeometryAddsEveryOriginButTheRoots)
{
    TWindow outer;
    outer.SetPosition(1000, 1000);  // a root's origin is never added
    outer.SetSize(500, 500);
    TWindow* mid = Probe(&outer, "mid", {10, 20, 110, 120});
    TWindow* inner = Probe(mid, "inner", {5, 5, 15, 25});
    TRect r;
    inner->GetScreenRect(&r);
    // The origins of mid and inner add up to 10 + 5 and 20 + 5. The size stays 10 by 20, and
    // outer's 1000 does not appear.
    EXPECT_EQ(r, (TRect{15, 25, 25, 45}));
    outer.GetScreenRect(&r);
    EXPECT_EQ(r, (TRect{0, 0, 500, 500}));
    EXPECT_EQ(inner->ScreenToLocal(TIntPoint{15, 25}).x, 0);
    // The reverse of ScreenToLocal: inner's screen top 25 plus the local 2.
    EXPECT_EQ(inner->LocalToScreen(TIntPoint{1, 2}).y, 27);
    inner->GetClientRect(&r);
    EXPECT_EQ(r, (TRect{0, 0, 10, 20}));
    inner->GetClientRect(nullptr);  // logged, nothing written
}

TEST_F(WindowTest, InvalidationMarksAncestorsUpToTheFirstOpaqueOne)
{
    auto* panel = Probe(root, "panel", {100, 100, 300, 300});
    auto* opaque = Probe(panel, "opaque", {10, 10, 110, 110});
    opaque->AddFlags(kWindowOpaque);
    auto* leaf = Probe(opaque, "leaf", {5, 5, 50, 50});
    // Adding windows leaves them dirty, so they are drawn once here to start the checks from a
    // clean state.
    Settle();

    leaf->Invalidate(TRect{0, 0, 50, 0});  // bottom 0: ignored
    EXPECT_FALSE(leaf->NeedsRedraw());

    leaf->Invalidate(TRect{10, 10, 20, 20});
    EXPECT_TRUE(leaf->NeedsRedraw());
    EXPECT_TRUE(opaque->NeedsRedraw());
    // The leaf sits at 5, 5 in its parent, so its {10, 10, 20, 20} is recorded there shifted by 5.
    EXPECT_EQ(*opaque->GetDirtyRect(), (TRect{15, 15, 25, 25}));
    EXPECT_FALSE(panel->NeedsRedraw());
    // The window manager keeps its own set of dirty windows, which has to agree with the windows'
    // flags.
    EXPECT_TRUE(wm->IsDirtyWindow(leaf) && wm->IsDirtyWindow(opaque) && !wm->IsDirtyWindow(panel));

    // A second rectangle unites with the recorded one.
    leaf->Invalidate(TRect{30, 30, 40, 40});
    // The result is one bounding box, so it also covers the corners that neither rectangle
    // touched.
    EXPECT_EQ(*leaf->GetDirtyRect(), (TRect{10, 10, 40, 40}));
}

TEST_F(WindowTest, OnlyAWindowCoveringTheRootForcesAFullRedraw)
{
    // One pixel narrower than the 800 by 600 root, which is enough not to cover it.
    auto* small = Probe(root, "small", {0, 0, 799, 600});
    auto* full = Probe(root, "full", {0, 0, 800, 600});
    Settle();
    ASSERT_FALSE(wm->IsForceRedraw());
    small->Invalidate();
    EXPECT_FALSE(wm->IsForceRedraw());
    full->Invalidate(TRect{0, 0, 800, 600});  // a given rectangle never forces
    EXPECT_FALSE(wm->IsForceRedraw());
    // Without a rectangle the whole window is meant, and this one covers the root.
    full->Invalidate();
    EXPECT_TRUE(wm->IsForceRedraw());
    // The idle event draws the frame, and that resets the flag.
    Idle();
    EXPECT_FALSE(wm->IsForceRedraw());
}

TEST_F(WindowTest, PushDownMarksOnlyTheChildrenUnderTheDirtyArea)
{
    auto* panel = Probe(root, "panel", {100, 100, 400, 400});
    panel->AddFlags(kWindowOpaque);
    auto* hit = Probe(panel, "hit", {0, 0, 50, 50});
    auto* grandchild = Probe(hit, "grandchild", {40, 40, 50, 50});
    auto* missed = Probe(panel, "missed", {200, 200, 250, 250});
    Settle();

    panel->Invalidate(TRect{10, 10, 30, 30});
    // Called directly so the marks can be checked before a draw clears them.
    panel->ApplyDirty();
    EXPECT_TRUE(hit->NeedsRedraw());
    EXPECT_EQ(*hit->GetDirtyRect(), (TRect{10, 10, 30, 30}));
    // It starts at 40, 40 inside hit, beyond the 30, 30 corner of the area pushed down to hit.
    EXPECT_FALSE(grandchild->NeedsRedraw());
    EXPECT_FALSE(missed->NeedsRedraw());
    EXPECT_EQ(*panel->GetDirtyRect(), (TRect{10, 10, 30, 30}));  // kept for the panel's Draw
}

TEST_F(WindowTest, AWindowThatRedrawsWholeTurnsItsParentDirtyWhole)
{
    auto* panel = Probe(root, "panel", {100, 100, 400, 400});
    panel->AddFlags(kWindowOpaque);
    auto* text = new TWholeRedrawWindow({20, 20, 120, 60});
    panel->AddChild(text, true);
    auto* other = Probe(panel, "other", {200, 200, 250, 250});
    Settle();

    panel->Invalidate(TRect{30, 30, 40, 40});
    panel->ApplyDirty();
    // The pushed area is {10, 10, 20, 20} in the window's own coordinates, and its AddDirtyRect
    // widened that to the full 100 by 40.
    EXPECT_EQ(*text->GetDirtyRect(), (TRect{0, 0, 100, 40}));
    EXPECT_EQ(panel->GetDirtyRect(), nullptr);  // discarded: the whole panel counts as dirty
    // This window lies far from the invalidated {30, 30, 40, 40}. It is marked because the whole
    // panel now counts as dirty.
    EXPECT_TRUE(other->NeedsRedraw());
}

TEST_F(WindowTest, ClassIdentityAndCastsFollowTheHierarchy)
{
    TWindow plain;
    TModalWindow modal;
    TScreen screen;
    TBitmap bitmap;
    TLayeredWindow layered(2);
    TButton button(TButton::kPush, TString("b"), 0);

    for (TWindow* w : std::vector<TWindow*>{&plain, &modal, &screen, &bitmap, &layered, &button})
        EXPECT_TRUE(w->IsKindOf(TWindow::ClassId()));
    // A button is a layered window, and a screen is a modal one. Identity holds upwards in the
    // hierarchy, not downwards or between siblings.
    EXPECT_TRUE(button.IsKindOf(TLayeredWindow::ClassId()));
    EXPECT_FALSE(button.IsKindOf(TModalWindow::ClassId()));
    EXPECT_TRUE(screen.IsKindOf(TModalWindow::ClassId()));
    EXPECT_FALSE(modal.IsKindOf(TScreen::ClassId()));
    EXPECT_FALSE(bitmap.IsKindOf(TLayeredWindow::ClassId()));

    // The casts accept derived classes and give null for a wrong class instead of failing.
    EXPECT_EQ(CastToModal(&screen), &screen);
    EXPECT_EQ(CastToModal(&plain), nullptr);
    EXPECT_EQ(CastToButton(&button), &button);
    EXPECT_EQ(CastToButton(&layered), nullptr);
    EXPECT_EQ(CastToButton(nullptr), nullptr);
    EXPECT_EQ(CastToText(&plain), nullptr);

    TMessage message(kCloseWindow, TString("x"));
    EXPECT_TRUE(message.IsKindOf(TMessage::ClassId()));
    // Messages use the same identity scheme but are no windows, so the two hierarchies must not
    // match each other.
    EXPECT_FALSE(message.IsKindOf(TWindow::ClassId()));
}

// A creator that fails, to check that CreateWindow passes the null on.
TWindow* MakeNothing()
{
    return nullptr;
}

TEST_F(WindowTest, CreateWindowChecksTheCreatorsClass)
{
    // The creator function doubles as the class identifier, and for TWindow the two agree.
    std::unique_ptr<TWindow> plain(TWindow::CreateWindow(&TWindow::CreateInstance));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->IsKindOf(TWindow::ClassId()));
    EXPECT_EQ(TWindow::CreateWindow(&MakeNothing), nullptr);
    // A creator that is not its class's identifier is logged, and the window returned anyway.
    std::unique_ptr<TWindow> bitmap(TWindow::CreateWindow(&TBitmap::CreateInstance));
    EXPECT_NE(bitmap, nullptr);
    // The failed check shows up in the log alone and does not stop the call, so the log is where
    // the test has to look.
    EXPECT_NE(Log().find("ASSERT(p->IsKindOf(id)) FAILED!!"), std::string::npos);
}

TEST_F(WindowTest, ADyingWindowLeavesFocusCaptureDirtySetAndTargetedMessages)
{
    auto* doomed = Probe(root, "doomed", {0, 0, 10, 10});
    auto* keeper = Probe(root, "keeper", {20, 20, 30, 30});
    wm->SetFocus(doomed);
    wm->SetCapture(doomed);
    // Captures stack, so doomed stays underneath keeper and must be taken out from the middle, not
    // just popped.
    wm->SetCapture(keeper);  // the doomed window is below the top of the capture stack
    doomed->Invalidate();
    wm->PostMessage(new TMessage(kButtonPress, TString("for doomed"), doomed));
    wm->PostMessage(new TMessage(kButtonPress, TString("for keeper"), keeper));

    // Detached first, since DeferDelete only schedules the deletion and the root would otherwise
    // still hold the window.
    root->RemoveChild(doomed);
    wm->DeferDelete(doomed);
    // A mouse move is used because an idle event would also deliver the two posted messages, which
    // are checked further down.
    Event(kEventMouseMove, 0, 500, 500);  // deletion happens at the start of the next event
    EXPECT_EQ(wm->GetFocus(), nullptr);
    EXPECT_EQ(wm->GetCapture(), keeper);
    // Releasing keeper uncovers whatever lies below it. Had doomed stayed on the stack, it would
    // surface here as a dangling pointer.
    wm->ReleaseCapture(keeper);
    EXPECT_EQ(wm->GetCapture(), nullptr);
    EXPECT_FALSE(wm->IsDirtyWindow(doomed));
    journal.clear();
    Idle();
    // The message for doomed was dropped with its target, while the one for keeper survived.
    // Messages are delivered before drawing within the same idle event.
    EXPECT_EQ(journal, (std::vector<std::string>{"keeper: message 3 for keeper", "keeper: draw"}));
}

class TCountingAnimation : public TWindow {
public:
    int steps = 0;
    int limit = 3;
    // Returning true asks for another step. With a limit of 3 the third call returns false and
    // ends the animation.
    bool Animate() override { return ++steps < limit; }
};

TEST_F(WindowTest, AnimationRunsInTheModalParentsTaskListUntilAnimateSaysStop)
{
    auto* dialog = Dialog("dialog");
    auto* animated = new TCountingAnimation();
    dialog->AddChild(animated, true);
    animated->StartWindowAnimation(10, true, true, false);
    ASSERT_NE(animated->GetAnimationTask(), nullptr);
    EXPECT_EQ(dialog->GetTaskCount(), 1);
    // Five rounds, each moving the test clock on by the full interval of 10, leave two spare in
    // which a task that failed to stop would be noticed.
    for (int i = 0; i < 5; ++i) {
        gTestNow += 10;
        dialog->RunTasks(0);
    }
    EXPECT_EQ(animated->steps, 3);
    // The window must forget its finished task, or it would keep a stale pointer and could not be
    // started cleanly again below.
    EXPECT_EQ(animated->GetAnimationTask(), nullptr);
    EXPECT_EQ(dialog->GetTaskCount(), 0);

    // Outside any modal window nothing starts.
    TCountingAnimation loose;
    loose.StartWindowAnimation(10, true, true, false);
    EXPECT_EQ(loose.GetAnimationTask(), nullptr);

    // A dying window takes its task with it.
    animated->StartWindowAnimation(10, true, true, false);
    dialog->RemoveChild(animated);
    // Deleting the window has to remove the task from the dialog's list as well, since the next
    // RunTasks would otherwise call Animate on a deleted window.
    delete animated;
    EXPECT_EQ(dialog->GetTaskCount(), 0);
}

}  // namespace
}  // namespace ui
