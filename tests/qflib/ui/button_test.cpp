// Buttons: pointer tracking through the capture, state messages, clicks, checks and groups.
#include "uifixture.h"

#include "button.h"
#include "text.h"

namespace ui {
namespace {

using Journal = std::vector<std::string>;

// Posts a marker message when it runs, and optionally closes the dialog.
class TMarkerAction : public TButtonAction {
public:
    // With popDialog set, the button's own dialog is popped while the button is still inside its
    // click handling.
    explicit TMarkerAction(bool popDialog) : mPop(popDialog) {}
    bool Do(TButton* button) override
    {
        // The marker is posted, not handled on the spot, so its place in the journal shows when
        // the action ran relative to the button's other messages.
        TheWindowManager()->PostMessage(new TMessage(kScriptAction, TString("action ") + button->GetName()));
        if (mPop) TheWindowManager()->PopModal();
        return true;
    }

private:
    bool mPop;
};

// A probe panel inside a dialog, plus a listener, all logging to one journal. Tests add buttons
// with Make, feed pointer events with Mouse and read the outcome with Messages.
class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The dialog's corner is at screen 100, 100 and the panel sits at its origin, which is why
        // Mouse adds 100 to both coordinates.
        dialog = Dialog("dialog", {100, 100, 500, 400});
        panel = Probe(dialog, "panel", {0, 0, 300, 300});
        // The consume type -1 matches none of the message types used here, so the listener records
        // messages without stopping them.
        wm->AddMessageListener(new TRecordingListener(&journal, -1));
        Settle();
    }
    // The default rectangle is in panel coordinates: 20, 20 falls inside the button, while 200,
    // 200 misses it but still hits the 300 by 300 panel. Tests rely on both points.
    TButton* Make(int kind, const char* name, int options = 0, TRect rect = {10, 10, 60, 30})
    {
        auto* b = new TButton(kind, TString(name), options);
        panel->AddChild(b, true);
        b->SetPosition(rect.left, rect.top);
        b->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        return b;
    }
    // Screen coordinates of a point inside the panel.
    void Mouse(int type, int x, int y) { Event(type, 0, 100 + x, 100 + y); }
    // What the listener and the panel saw (the dialogs are left out).
    Journal Messages()
    {
        // Posted messages are delivered by an idle event, so without this one the journal would
        // lack them.
        Idle();
        Journal out;
        for (const std::string& line : journal)
            if (line.find(": draw") == std::string::npos && line.rfind("dialog", 0) != 0) out.push_back(line);
        // Clearing here makes each call return just what happened since the previous one.
        journal.clear();
        return out;
    }
    TProbeDialog* dialog = nullptr;
    TProbeWindow* panel = nullptr;
};

TEST_F(ButtonTest, APressAndReleaseInsideClicksAPushButton)
{
    TButton* ok = Make(TButton::kPush, "ok");
    Mouse(kEventMouseMove, 20, 20);
    EXPECT_EQ(ok->GetState(), TButton::kHover);
    EXPECT_EQ(ok->GetLayer(), 2);
    // Hovering already takes the capture, so the button still hears of a move that ends outside
    // it.
    EXPECT_EQ(wm->GetCapture(), ok);
    Mouse(kEventMouseDown, 20, 20);
    EXPECT_EQ(ok->GetLayer(), 1);
    Mouse(kEventMouseUp, 20, 20);
    // In order: 9 when the pointer enters, 10 when the button goes down, 3 for the click, and 9
    // again because the release leaves the button hovered. The click shows up at the panel and not
    // at the listener, since it is a targeted message.
    EXPECT_EQ(Messages(), (Journal{"listener: 9 ok", "listener: 10 ok", "panel: message 3 ok", "listener: 9 ok"}));
    EXPECT_EQ(ok->GetState(), TButton::kHover);
    // Leaving lets the capture go.
    Mouse(kEventMouseMove, 200, 200);
    EXPECT_EQ(ok->GetState(), TButton::kNormal);
    EXPECT_EQ(wm->GetCapture(), nullptr);
    EXPECT_EQ(Messages(), (Journal{"listener: 11 ok"}));
}

TEST_F(ButtonTest, ReleasingOutsideIsNoClick)
{
    TButton* ok = Make(TButton::kPush, "ok");
    Mouse(kEventMouseDown, 20, 20);
    Mouse(kEventMouseUp, 200, 200);  // delivered through the capture
    EXPECT_EQ(ok->GetState(), TButton::kNormal);
    // There was no move before the press, so no 9 is reported, and the missing message 3 is what
    // proves there was no click.
    EXPECT_EQ(Messages(), (Journal{"listener: 10 ok", "listener: 11 ok"}));
}

TEST_F(ButtonTest, OnlyARealClickChangesACheck)
{
    TButton* toggle = Make(TButton::kToggle, "toggle");
    // Pressed elsewhere, released over the button: no click, no check.
    Mouse(kEventMouseDown, 200, 200);
    // The move makes the button hover, but it never saw the press, so the release that follows
    // must not count as a click.
    Mouse(kEventMouseMove, 20, 20);
    Mouse(kEventMouseUp, 20, 20);
    EXPECT_FALSE(toggle->IsChecked());
    EXPECT_EQ(toggle->GetLayer(), 2);  // unchecked hover
    Messages();
    Mouse(kEventMouseDown, 20, 20);
    // Layer 1 is also the face of a checked button without hover, as the radio test below shows
    // for c.
    EXPECT_EQ(toggle->GetLayer(), 1);  // shows what the click leads to
    Mouse(kEventMouseUp, 20, 20);
    EXPECT_TRUE(toggle->IsChecked());
    EXPECT_EQ(toggle->GetLayer(), 3);  // checked hover
    Mouse(kEventMouseDown, 20, 20);
    Mouse(kEventMouseUp, 20, 20);
    EXPECT_FALSE(toggle->IsChecked());
}

TEST_F(ButtonTest, CheckingARadioButtonUnchecksOnlyItsGroup)
{
    // A group runs from a button with the begin option up to the next one that has it: a, b and c
    // form one group, and other starts a second.
    TButton* a = Make(TButton::kRadio, "a", TButton::kOptionBeginGroup);
    TButton* b = Make(TButton::kRadio, "b");
    TButton* c = Make(TButton::kRadio, "c");
    TButton* other = Make(TButton::kRadio, "other", TButton::kOptionBeginGroup);
    EXPECT_NE(a->GetFlags() & kWindowBeginGroup, 0);
    a->SetChecked(true);
    b->SetChecked(true);
    // Checked before c, so the checks below can show that changes in the first group leave this
    // one alone.
    other->SetChecked(true);
    EXPECT_FALSE(a->IsChecked());
    c->SetChecked(true);
    EXPECT_FALSE(a->IsChecked());
    EXPECT_FALSE(b->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    EXPECT_TRUE(other->IsChecked());
    EXPECT_EQ(c->GetLayer(), 1);
}

TEST_F(ButtonTest, ACloseButtonClosesBeforeItsActionRuns)
{
    TButton* close = Make(TButton::kPush, "close", TButton::kOptionClose);
    // The action does not pop anything itself, so a closed dialog at the end can be put down to
    // the close option alone.
    close->SetAction(new TMarkerAction(false));
    Mouse(kEventMouseDown, 20, 20);
    Mouse(kEventMouseUp, 20, 20);
    Journal seen = Messages();
    // Gives the position of a line in the journal, or the journal's size when the line is missing.
    auto at = [&](const std::string& line) { return std::find(seen.begin(), seen.end(), line) - seen.begin(); };
    EXPECT_LT(at("listener: 1 close"), at("listener: 8 action close"));
    // Needed because a missing action line would get the position seen.size() and still pass the
    // comparison above.
    EXPECT_LT(at("listener: 8 action close"), static_cast<long>(seen.size()));
    EXPECT_EQ(wm->GetTopModal(), root);  // the close message popped the dialog
}

TEST_F(ButtonTest, AnActionThatPopsTheDialogSuppressesThePressUnlessSentToTheParent)
{
    Dialog("mid");  // the parent of the top modal once the top is gone
    for (bool sendToParent : {false, true}) {
        auto* top = Dialog("top", {0, 0, 200, 200});
        auto* b = new TButton(TButton::kPush, TString("go"), sendToParent ? TButton::kOptionSendToParent : 0);
        top->AddChild(b, true);
        b->SetSize(50, 20);
        // This action pops the dialog during the click, before the button gets to send its press.
        b->SetAction(new TMarkerAction(true));
        Settle();
        Event(kEventMouseDown, 0, 110, 110);
        Event(kEventMouseUp, 0, 110, 110);
        EXPECT_EQ(wm->GetTopModal()->GetName(), TString("mid"));
        Idle();
        // Searches the raw journal because Messages would drop lines that start with "dialog".
        // With top gone, mid is the top modal, and its parent, the fixture's dialog, is the one
        // that receives the press.
        bool pressed = std::find(journal.begin(), journal.end(), "dialog: message 3 go") != journal.end();
        EXPECT_EQ(pressed, sendToParent) << sendToParent;
        Event(kEventIdle);  // deletes the popped dialog
        Settle();
    }
}

TEST_F(ButtonTest, TheLabelIsTheTextWindowNamedLabelInTheSubtree)
{
    TButton* b = Make(TButton::kPush, "b");
    EXPECT_STREQ(b->GetLabel().CStr(), "");
    b->SetLabel(TString("ignored"));  // no label window: nothing happens
    // The label goes inside this plain box, so finding it takes a search below the button's direct
    // children.
    auto* plain = new TWindow();
    plain->SetName("box");
    b->AddChild(plain, true);
    // Keeps the string as it is given, so the test sees exactly what the button passes on and
    // reads back.
    class TCaption : public TText {
    public:
        void SetText(const TString& text) override { shown = text; }
        TString GetText() const override { return shown; }
        TString shown;
    };
    auto* text = new TCaption();
    text->SetName("label");
    plain->AddChild(text, true);
    b->SetLabel(TString("OK"));
    EXPECT_STREQ(text->shown.CStr(), "OK");
    EXPECT_STREQ(b->GetLabel().CStr(), "OK");
}

TEST_F(ButtonTest, ADyingButtonLetsTheCaptureGo)
{
    TButton* b = Make(TButton::kPush, "b");
    Mouse(kEventMouseDown, 20, 20);
    ASSERT_EQ(wm->GetCapture(), b);
    // RemoveChild detaches the button without deleting it, so the test still has to delete it.
    panel->RemoveChild(b);
    delete b;
    EXPECT_EQ(wm->GetCapture(), nullptr);
    // Message 11 is the one sent when the pointer leaves, so a listener sees the hover end even
    // though the button is dying. The message text carries the name.
    EXPECT_EQ(Messages(), (Journal{"listener: 10 b", "listener: 11 b"}));
}

}  // namespace
}  // namespace ui
