// The window manager: hit testing, capture, focus, raw input turned into messages, the message
// queue and listeners, the modal stack, deferred deletion and the drawing pass.
#include "uifixture.h"

#include "text.h"

namespace ui {
namespace {

using Journal = std::vector<std::string>;
// Has to differ from kButtonPress, which the same test sends past the listener to show that other
// types travel on.
constexpr int kKeyConsumedType = kTextChanged;  // what the test listener consumes


class WindowManagerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The dialog's corner is at (100, 100), so the tests write a screen point as 100 plus a
        // point inside the dialog.
        dialog = Dialog("dialog", {100, 100, 500, 400});
        Settle();
    }
    TProbeDialog* dialog = nullptr;
};

TEST_F(WindowManagerTest, MouseEventsReachTheTopmostVisibleWindowInLocalCoordinates)
{
    auto* lower = Probe(dialog, "lower", {10, 10, 110, 110});
    auto* upper = Probe(dialog, "upper", {50, 50, 150, 150});
    // Covers the whole of upper, so it would be asked first if hit testing did not skip invisible
    // windows.
    auto* hidden = Probe(upper, "hidden", {0, 0, 100, 100});
    hidden->SetVisible(false);
    upper->handleMouse = lower->handleMouse = true;
    Probe(root, "under the dialog", {0, 0, 800, 600})->handleMouse = true;

    // Screen (160, 160) is (60, 60) in the dialog, where both probes overlap. The later child is
    // on top, and taking off its corner (50, 50) gives the logged 10,10.
    Event(kEventMouseDown, 0, 100 + 60, 100 + 60);
    Event(kEventMouseDown, 0, 100 + 20, 100 + 20);
    Event(kEventMouseDown, 0, 100 + 150, 100 + 150);  // edges belong to the window
    EXPECT_EQ(journal, (Journal{"upper: down 10,10", "lower: down 10,10", "upper: down 100,100"}));
}

TEST_F(WindowManagerTest, AnUnhandledMouseEventFallsToTheSiblingBelowOrTheParent)
{
    auto* lower = Probe(dialog, "lower", {10, 10, 110, 110});
    auto* upper = Probe(dialog, "upper", {50, 50, 150, 150});
    (void)lower;
    (void)upper;
    // Neither probe handles the mouse, so both log the same point in their own coordinates: (60,
    // 60) is 10,10 in upper and 50,50 in lower.
    Event(kEventMouseMove, 0, 100 + 60, 100 + 60);  // inside both
    Event(kEventMouseMove, 0, 100 + 140, 100 + 140);  // inside the upper only
    EXPECT_EQ(journal, (Journal{"upper: move 10,10", "lower: move 50,50", "upper: move 90,90"}));
}

TEST_F(WindowManagerTest, RawInputNobodyHandlesBecomesPressAnyKey)
{
    Probe(dialog, "child", {0, 0, 50, 50});
    // With no focus, keys start at the top modal window, and no focused child gets a say first.
    wm->SetFocus(nullptr);
    struct Case {
        TEvent event;
        const char* text;  // null: nothing posted
    } cases[] = {
        {{kEventMouseUp, 0, 110, 110}, "mouse:up"},
        {{kEventMouseDown, 0, 110, 110}, nullptr},
        {{kEventMouseMove, 0, 110, 110}, nullptr},
        {{kEventChar, 'a', 0, 0}, "a"},
        {{kEventChar, 0xE9, 0, 0}, "\xC3\xA9"},  // characters are code points, carried as UTF-8
        {{kEventKeyDown, 0x41, 0, 0}, "raw:A"},
        {{kEventKeyUp, 0x41, 0, 0}, nullptr},
        {{kEventClose, 0, 0, 0}, "close"},
    };
    // Every pass adds one more listener to the shared journal, yet one line is expected, so a
    // posted message must be logged by a single listener.
    for (const Case& c : cases) {
        auto* listener = new TRecordingListener(&journal, kPressAnyKey);
        wm->AddMessageListener(listener);
        journal.clear();
        wm->HandleEvent(c.event);
        // A mouse down can move the focus, so it is cleared again before a later case sends a key.
        wm->SetFocus(nullptr);
        Idle();
        Journal seen;
        // The journal also holds what windows log, so only type 4 lines from a listener count. The
        // prefix is 12 characters long: "listener: 4 raw:A" leaves "raw:A".
        for (const std::string& line : journal)
            if (line.rfind("listener: 4 ", 0) == 0) seen.push_back(line.substr(12));
        if (c.text == nullptr) {
            EXPECT_TRUE(seen.empty()) << c.event.type;
        } else {
            EXPECT_EQ(seen, (Journal{c.text})) << c.event.type;
        }
    }
}

TEST_F(WindowManagerTest, KeysGoToTheFocusAndBubbleUpToTheParent)
{
    auto* field = Probe(dialog, "field", {0, 0, 50, 50});
    auto* sibling = Probe(dialog, "sibling", {0, 0, 50, 50});  // above the field: never searched
    (void)sibling;
    wm->SetFocus(field);
    journal.clear();
    Event(kEventKeyDown, 0x25, kModShift | kModCtrl);
    // The journal shows the key code in decimal, 0x25 being 37, and the two modifier bits together
    // as 3.
    EXPECT_EQ(journal, (Journal{"field: keydown 37 3"}));
    // Unhandled, it reached the dialog, which posted it as raw input.
    journal.clear();
    Idle();
    // 0x25 is also the character '%', hence the text. The raw input message has no target, so it
    // starts at the focus again and the field sees it before the dialog.
    EXPECT_EQ(journal.front(), "field: message 4 raw:%");
}

TEST_F(WindowManagerTest, MouseDownFocusesTheNearestFocusTakingAncestorAfterTheHandler)
{
    auto* group = Probe(dialog, "group", {0, 0, 200, 200});
    group->AddFlags(kWindowTakesFocus);
    auto* inner = Probe(group, "inner", {0, 0, 100, 100});
    auto* leaf = Probe(inner, "leaf", {0, 0, 50, 50});
    leaf->handleMouse = true;
    journal.clear();
    Event(kEventMouseDown, 0, 110, 110);
    // The order matters: the leaf handles the press first, then the focus moves. Neither leaf nor
    // inner takes the focus at this point, so the search climbs to group.
    EXPECT_EQ(journal, (Journal{"leaf: down 10,10", "group: focus from dialog"}));
    EXPECT_EQ(wm->GetFocus(), group);

    // Now inner is nearer to the leaf than group, so the same press must stop there.
    inner->AddFlags(kWindowTakesFocus);
    Event(kEventMouseDown, 0, 110, 110);
    EXPECT_EQ(wm->GetFocus(), inner);
}

TEST_F(WindowManagerTest, CaptureGetsMouseEventsAnywhereInItsOwnCoordinates)
{
    auto* held = Probe(dialog, "held", {50, 50, 100, 100});
    // SetCapture returns the window that had the mouse before the call, which is none here and
    // held itself on the second call.
    EXPECT_EQ(wm->SetCapture(held), nullptr);
    EXPECT_EQ(wm->SetCapture(held), held);  // already on top
    Event(kEventMouseMove, 0, 0, 0);
    // The origin of held is at 100 + 50 = 150 on the screen, so screen point 0 becomes -150.
    // Captured points are neither clamped nor hit tested.
    EXPECT_EQ(held->lastPoint.x, -150);
    EXPECT_EQ(held->lastPoint.y, -150);
    wm->ReleaseCapture(dialog);  // not on top: nothing
    EXPECT_EQ(wm->GetCapture(), held);
    wm->ReleaseCapture(held);
    EXPECT_EQ(wm->GetCapture(), nullptr);
}

TEST_F(WindowManagerTest, UntargetedMessagesMeetListenersThenTheFocusAndBubbleToTheModal)
{
    auto* focus = Probe(dialog, "focus", {0, 0, 10, 10});
    wm->AddMessageListener(new TRecordingListener(&journal, kKeyConsumedType));
    wm->SetFocus(focus);
    journal.clear();
    // The listener consumes this type, so neither the focus nor the dialog may log it.
    wm->PostMessage(new TMessage(kKeyConsumedType, TString("hidden")));
    wm->PostMessage(new TMessage(kButtonPress, TString("shown")));
    // A message with a target skips the listeners but still bubbles from the target to the dialog.
    wm->PostMessage(new TMessage(kButtonPress, TString("targeted"), focus));
    Idle();
    EXPECT_EQ(journal, (Journal{"listener: 7 hidden", "listener: 3 shown", "focus: message 3 shown",
                                "dialog: message 3 shown", "focus: message 3 targeted",
                                "dialog: message 3 targeted"}));
}

TEST_F(WindowManagerTest, MessagesPostedDuringTheDrainArriveInTheSameUpdate)
{
    class TEcho : public TWindow {
    public:
        bool OnMessage(TMessage* m) override
        {
            // Only "first" posts again. If "second" did so too, the queue would never run empty
            // within one update.
            if (m->GetText() == TString("first")) TheWindowManager()->PostMessage(new TMessage(3, TString("second"), this));
            ++seen;
            return true;
        }
        int seen = 0;
    };
    auto* echo = new TEcho();
    dialog->AddChild(echo, true);
    wm->PostMessage(new TMessage(3, TString("first"), echo));
    // A single update must deliver both messages. Draining a snapshot of the queue would leave
    // seen at 1.
    Idle();
    EXPECT_EQ(echo->seen, 2);
}

TEST_F(WindowManagerTest, QuitNowRequestsTheQuitAndIsStillDelivered)
{
    Drain();
    // Without a focus the untargeted message starts at the top modal window, which makes the
    // dialog the first to log it.
    wm->SetFocus(nullptr);
    wm->PostMessage(new TMessage(kQuitNow, TString("bye")));
    Idle();
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(journal.front(), "dialog: message 5 bye");
}

TEST_F(WindowManagerTest, ModalWindowsStackAsChildrenAndFocusFollowsThePops)
{
    auto* sized = Dialog("sized", {10, 10, 60, 60});
    EXPECT_EQ(sized->GetParent(), dialog);
    EXPECT_EQ(sized->GetRect(), (TRect{10, 10, 60, 60}));
    auto* fill = Dialog("fill");
    // A dialog without a rectangle fills its parent in the parent's coordinates: 60 - 10 = 50 each
    // way, starting at 0.
    EXPECT_EQ(fill->GetRect(), (TRect{0, 0, 50, 50}));  // sized to the previous top
    EXPECT_EQ(wm->GetTopModal(), fill);
    EXPECT_EQ(wm->GetFocus(), fill);

    // kCloseWindow delivered to a lower dialog still pops the top one.
    wm->PostMessage(new TMessage(kCloseWindow, TString("x"), dialog));
    Idle();
    EXPECT_EQ(wm->GetTopModal(), sized);
    EXPECT_EQ(wm->GetFocus(), sized);
    // Popping only detaches the dialog here. Its deletion waits for a later event, so fill must
    // not be read after another Idle.
    EXPECT_EQ(fill->GetParent(), nullptr);
}

TEST_F(WindowManagerTest, PushModalTakesTheMouseFromCapturedWindows)
{
    auto* held = Probe(dialog, "held", {0, 0, 10, 10});
    // This capture lies under the one taken next, so a null capture at the end shows that the push
    // dropped the whole stack and not just its top.
    wm->SetCapture(held);
    class TLeaveProbe : public TWindow {
    public:
        bool OnMouseLeave() override { return left = true; }
        bool left = false;
    };
    auto* leaving = new TLeaveProbe();
    dialog->AddChild(leaving, true);
    wm->SetCapture(leaving);
    Dialog("over");
    EXPECT_TRUE(leaving->left);
    EXPECT_EQ(wm->GetCapture(), nullptr);
}

TEST_F(WindowManagerTest, ClosedDialogsAreDeletedAtTheNextEventAndReportTheirIdentifier)
{
    auto* child = Dialog("child");
    // Read before the pop, because the dialog is gone by the time its closing message is compared.
    const TString id = child->GetIdText();
    EXPECT_EQ(id.Length(), 8);
    EXPECT_NE(id, dialog->GetIdText());
    auto* listener = new TRecordingListener(&journal, kModalClosed);
    wm->AddMessageListener(listener);
    wm->PopModal();
    journal.clear();
    Event(kEventMouseMove, 0, 700, 700);  // deletes the dialog, which posts kModalClosed
    Idle();
    EXPECT_EQ(journal.front(), std::string("listener: 6 ") + id.CStr());
}

TEST_F(WindowManagerTest, PoppingTheRootEndsTheProgramAtTheNextEvent)
{
    // The first pop removes the dialog, the second the root. The root pointer becomes null only
    // when the next event carries out the deletion.
    wm->PopModal();
    wm->PopModal();
    Drain();
    Event(kEventIdle);
    EXPECT_EQ(wm->GetRoot(), nullptr);
    EXPECT_TRUE(QuitRequested());
}

TEST_F(WindowManagerTest, OnlyInvalidatedWindowsDrawAndEachInsideItsClip)
{
    auto* a = Probe(dialog, "a", {10, 10, 60, 40});
    auto* b = Probe(dialog, "b", {200, 10, 260, 40});
    // Its screen rectangle starts at 110 - 20 = 90 and ends at 110 + 5 = 115. The parent begins at
    // 110, which leaves the 5 by 5 corner checked below.
    auto* inner = Probe(a, "inner", {-20, -20, 5, 5});  // partly outside its parent
    Settle();
    b->Invalidate();
    Idle();
    EXPECT_EQ(journal, (Journal{"b: draw"}));
    EXPECT_EQ(b->lastViewport, (TRect{300, 110, 360, 140}));

    inner->Invalidate();
    Settle();
    EXPECT_EQ(inner->lastViewport, (TRect{110, 110, 115, 115}));  // cut to the parent's clip

    // Off the display: skipped with its subtree.
    a->SetPosition(1000, 10);
    Settle();
    a->Invalidate();
    inner->Invalidate();
    Idle();
    EXPECT_TRUE(journal.empty());
    // Skipping a window does not clear its redraw flag, so the request is not lost while it is off
    // the display.
    EXPECT_TRUE(a->NeedsRedraw() && inner->NeedsRedraw());
}

TEST_F(WindowManagerTest, TextWindowsClipTwoPixelsWiderInsideTheScreen)
{
    class TClipProbe : public TText {
    public:
        // Records the viewport set for this window instead of painting, so the test sees the clip
        // the drawing pass chose.
        void Draw() override { GetPlatform()->GetViewport(&clip); }
        TRect clip;
    };
    struct Case {
        TRect rect;  // in the root
        TRect clip;
    } cases[] = {
        {{100, 100, 150, 120}, {98, 98, 152, 122}},
        {{0, 0, 50, 20}, {0, 0, 52, 22}},
        {{760, 590, 800, 600}, {758, 588, 800, 600}},
    };
    // The clip grows by two on each side and is then cut to the 800 by 600 screen: left 100 gives
    // 98, left 0 stays 0, and right 800 stays 800.
    for (const Case& c : cases) {
        auto* text = new TClipProbe();
        root->AddChild(text, true);
        text->SetPosition(c.rect.left, c.rect.top);
        text->SetSize(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        Idle();
        EXPECT_EQ(text->clip, c.clip);
        root->RemoveChild(text);
        delete text;
    }
    // An image window in the same place clips exactly at its rectangle.
    auto* image = Probe(root, "image", {100, 100, 150, 120});
    image->Invalidate();
    Idle();
    EXPECT_EQ(image->lastViewport, (TRect{100, 100, 150, 120}));
}

TEST_F(WindowManagerTest, FramesDrawOnlyWhenSomethingIsDirtyAndCopyThePreviousPicture)
{
    auto* button = Probe(dialog, "button", {10, 10, 60, 30});
    Settle();
    const int frames = mFrames->frames;
    Idle();
    EXPECT_EQ(mFrames->frames, frames);  // nothing dirty: no frame

    button->Invalidate();
    Idle();
    EXPECT_EQ(mFrames->frames, frames + 1);
    EXPECT_TRUE(mFrames->lastCopyFront);
    EXPECT_EQ(journal, (Journal{"button: draw"}));
    // Only the button's clip changed: the root and the dialog redrew under it alone.
    ASSERT_TRUE(mFrames->areaTold);
    // An empty list would let the loop below pass without checking a single rectangle.
    ASSERT_FALSE(mFrames->changedArea.empty());
    for (const TRect& r : mFrames->changedArea)
        EXPECT_EQ(r, (TRect{110, 110, 160, 130}));

    root->Invalidate();  // the whole screen: drawn from scratch, once
    Idle();
    EXPECT_FALSE(mFrames->lastCopyFront);
    EXPECT_FALSE(mFrames->areaTold);
    // Drawing from scratch holds for one frame only, so a small change afterwards must go back to
    // copying the previous picture.
    button->Invalidate();
    Idle();
    EXPECT_TRUE(mFrames->lastCopyFront);
}

TEST_F(WindowManagerTest, AFailedFrameKeepsWhatWaitsForTheNext)
{
    auto* full = Probe(root, "full", {0, 0, 800, 600});
    Settle();
    full->Invalidate();
    mDisplay->mReady = false;
    Idle();
    EXPECT_TRUE(journal.empty());
    // The window covers the whole screen, so invalidating it asks for a forced redraw. A frame
    // that cannot start must keep both this request and the dirty entry.
    EXPECT_TRUE(wm->IsForceRedraw());
    EXPECT_TRUE(wm->IsDirtyWindow(full));
    mDisplay->mReady = true;
    Idle();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "full: draw"), journal.end());
    EXPECT_FALSE(wm->IsForceRedraw());
}

TEST_F(WindowManagerTest, NothingDrawsWhileAMoviePlaysButMessagesStillArrive)
{
    auto* w = Probe(dialog, "w", {0, 0, 10, 10});
    Settle();
    wm->SetMoviePlaying(true);
    w->Invalidate();
    wm->PostMessage(new TMessage(kButtonPress, TString("m"), w));
    Idle();
    EXPECT_EQ(journal, (Journal{"w: message 3 m", "dialog: message 3 m"}));
    wm->SetMoviePlaying(false);
    journal.clear();
    // Nothing is invalidated again here, so the draw comes from the request that waited while the
    // movie played.
    Idle();
    EXPECT_EQ(journal, (Journal{"w: draw"}));
}

}  // namespace
}  // namespace ui
