// The level intro and level-over panels and the slide that brings them in and out.
#include "screens/levelintro.h"
#include "screens/levelover.h"
#include "screens/windowslidetask.h"

#include "bitmap.h"
#include "screenfixture.h"

#include <string>
#include <vector>

namespace screens {
namespace {

using PanelTest = ScreenTest;

// The constructor already moves the panel above its parent by its own height, before any step. A
// height of 400 at 20 pixels a step gives 20 steps.
TEST_F(PanelTest, SlideInTakesTwentyStepsOfTwentyPixelsAndSlideOutPopsThePanel)
{
    TModalWindow* modal = PushPanel();
    TWindow* panel = Plain(modal, "introbackground", {30, 0, 230, 400});
    TWindowSlideTask in(panel, TWindowSlideTask::kSlideIn);
    EXPECT_EQ(panel->GetRect().top, -400);
    EXPECT_EQ(panel->GetRect().left, 30);
    // Starts at 1 to count the last call, which finishes the slide and returns false: 19 true
    // results and one false make 20.
    int steps = 1;
    while (in.Step()) {
        ++steps;
        // Makes a slide that never ends fail here instead of hanging the run.
        ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(panel->GetRect().top, 0);

    int modals = wm->GetModalCount();
    TWindowSlideTask out(panel, TWindowSlideTask::kSlideOut);
    while (out.Step()) {
    }
    // The panel is read after the slide has popped its modal window, so this relies on a popped
    // window outliving the pop.
    EXPECT_EQ(panel->GetRect().top, -400);
    EXPECT_EQ(wm->GetModalCount(), modals - 1);
}

// With no panel to move, both slides end on their first step. The slide-in leaves the stack alone,
// while the slide-out still pops one window; otherwise a screen without its panel could never
// close.
TEST_F(PanelTest, SlideOfAMissingPanelStillClosesItsModalWindow)
{
    PushPanel();
    int modals = wm->GetModalCount();
    TWindowSlideTask in(nullptr, TWindowSlideTask::kSlideIn);
    EXPECT_FALSE(in.Step());
    EXPECT_EQ(wm->GetModalCount(), modals);
    TWindowSlideTask out(nullptr, TWindowSlideTask::kSlideOut);
    EXPECT_FALSE(out.Step());
    EXPECT_EQ(wm->GetModalCount(), modals - 1);
}

TEST_F(PanelTest, IntroClosesOnceOnLetsPlay)
{
    TModalWindow* modal = PushPanel();
    auto* intro = new LevelIntro();
    intro->SetName("levelintrowin");
    modal->AddChild(intro, true);
    Plain(intro, "introbackground", {0, 0, 800, 300});
    // Counted once the intro is in place, so the differences below are due to the messages alone.
    int tasks = modal->GetTaskCount();

    TMessage other(kButtonPress, TString("other"));
    EXPECT_FALSE(intro->OnMessage(&other));
    TMessage play(kButtonPress, TString("letsplay"));
    EXPECT_TRUE(intro->OnMessage(&play));
    EXPECT_TRUE(intro->IsClosing());
    EXPECT_EQ(modal->GetTaskCount(), tasks + 1);
    // A second slide-out would end with a pop of its own and take the window beneath as well, so a
    // closing intro turns the repeated press down and adds no task.
    EXPECT_FALSE(intro->OnMessage(&play));  // already sliding out
    EXPECT_EQ(modal->GetTaskCount(), tasks + 1);
}

TEST_F(PanelTest, IntroTextsDifferForCareerAndEndless)
{
    // SetTexts puts each number where %1 stands, so 1200 reads "Goal: 1200". The entries have to
    // be in the table before it runs.
    Entry("introgoal", "Goal: %1");
    Entry("introexpert", "Expert: %1");
    TModalWindow* modal = PushPanel();
    for (bool endless : {false, true}) {
        auto* intro = new LevelIntro();
        modal->AddChild(intro, true);
        // Both passes hang an intro with the same child names under one modal window. Every lookup
        // starts at the intro, so the second pass cannot find the first one's texts.
        for (const char* name : {"careerintro", "goal", "expert", "endlessshiftintro"})
            Text(intro, name);
        intro->SetTexts(endless, TString("<b>Serve them</b>"), 1200, 2400);
        EXPECT_EQ(Visible(intro, "endlessshiftintro"), endless);
        for (const char* name : {"careerintro", "goal", "expert"})
            EXPECT_EQ(Visible(intro, name), !endless) << name;
        if (!endless) {
            // The text window hands back its string with the markup tags still in it.
            EXPECT_EQ(Shown(intro, "careerintro"), "<b>Serve them</b>");
            EXPECT_EQ(Shown(intro, "goal"), "Goal: 1200");
            EXPECT_EQ(Shown(intro, "expert"), "Expert: 2400");
        }
    }
}

// A level-over panel as its script builds it, with a journal of the order things appear in.
class LevelOverTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        modal = PushPanel();
        panel = new LevelOver();
        panel->SetName("leveloverwin");
        modal->AddChild(panel, true);
        int y = 100;
        // The counts stand at y 100, 140, 180 and 220. These are the layout places they must
        // return to after flying in.
        for (const char* name : {"served", "lost", "levelscore", "score"}) {
            Text(panel, name)->SetPosition(300, y);
            y += 40;
        }
        Text(panel, "level");
        Text(panel, "levelinfo");
        auto* stamp = new TBitmap();
        stamp->SetName("expert");
        panel->AddChild(stamp, false);
        for (const char* name : {"mabowin", "mabolose"})
            Plain(panel, name);
        for (const char* name : {"continue", "tryagain", "quit"})
            Button(panel, name);
    }
    // Steps the animation to its end, noting each window when it first becomes visible.
    std::vector<std::string> Play()
    {
        const char* watched[] = {"served", "lost", "levelscore", "score", "expert", "continue", "tryagain", "quit"};
        std::vector<std::string> order;
        // The cap ends the loop when the animation sticks, and the caller's comparison then fails.
        // The test with < needs kFinished to rank above every state that is still running.
        for (int i = 0; i < 2000 && panel->GetState() < LevelOver::kFinished; ++i) {
            panel->Step(TLevelOverTask::kStepSeconds);
            for (const char* name : watched) {
                // A window is noted once, however long it stays visible. Windows that appear in
                // the same step are noted in the order of the watched list, not in an order of
                // their own.
                if (Visible(panel, name) && std::find(order.begin(), order.end(), name) == order.end())
                    order.push_back(name);
            }
        }
        return order;
    }

    TModalWindow* modal = nullptr;
    LevelOver* panel = nullptr;
};

TEST_F(LevelOverTest, ExpertCareerWinFliesCountsInThenStampsThenOffersContinue)
{
    // The arguments are served, lost, level, level score and score, in that order.
    panel->SetValues("12", "1", "Level 3", "2500", "9000");
    panel->SetResult(true, false, false);
    panel->SetExpert(true);
    // Setting the values and the result does not show the counts; they wait for the animation. The
    // win picture is there at once.
    EXPECT_FALSE(Visible(panel, "served"));
    EXPECT_FALSE(Visible(panel, "mabolose"));
    EXPECT_TRUE(Visible(panel, "mabowin"));
    EXPECT_EQ(Shown(panel, "levelscore"), "2500");
    EXPECT_EQ(Shown(panel, "level"), "Level 3");

    std::vector<std::string> order = Play();
    EXPECT_EQ(order, (std::vector<std::string>{"served", "lost", "levelscore", "score", "expert", "continue"}));
    EXPECT_FLOAT_EQ(panel->GetStampAlpha(), 1.0f);
    // Each count lands back on its layout place.
    EXPECT_EQ(panel->FindChild("served", -1)->GetRect().left, 300);
    EXPECT_EQ(panel->FindChild("score", -1)->GetRect().top, 220);
}

TEST_F(LevelOverTest, StampFadesInOverAQuarterSecond)
{
    panel->SetResult(true, false, false);
    panel->SetExpert(true);
    // Runs through the phases before the stamp, so the count below starts with the stamp's first
    // tick. It ends because a passed expert result does reach the stamp.
    while (panel->GetState() != LevelOver::kStamp)
        panel->Step(TLevelOverTask::kStepSeconds);
    auto* stamp = static_cast<TBitmap*>(panel->FindChild("expert", -1));
    int steps = 0;
    float previous = 0.0f;
    while (panel->GetState() == LevelOver::kStamp) {
        panel->Step(TLevelOverTask::kStepSeconds);
        ++steps;
        // The stamp window itself is drawn at the fading alpha.
        EXPECT_FLOAT_EQ(stamp->GetAlpha(), panel->GetStampAlpha());
        EXPECT_GT(stamp->GetAlpha(), previous);
        previous = stamp->GetAlpha();
        // At about 16 ticks for the whole fade, one tick adds roughly 0.06. A stamp that jumped in
        // at once would break this limit.
        if (steps == 1) {
            EXPECT_LT(stamp->GetAlpha(), 0.2f);
        }
    }
    EXPECT_FLOAT_EQ(stamp->GetAlpha(), 1.0f);
    // 0.5 s of stamp time at double speed: about 0.25 s of ticks.
    EXPECT_GE(steps, 15);
    EXPECT_LE(steps, 17);
}

TEST_F(LevelOverTest, ButtonsFollowTheResultCentredInOneRow)
{
    constexpr int kPanelWidth = 540;
    constexpr int kButtonWidth = 200;
    constexpr int kButtonsTop = 434;
    struct Case {
        // The second try matters once the game is over: a lost level that is not game over offers
        // "tryagain" even with allowed false, while game over needs allowed true to add it beside
        // "quit".
        bool passed, gameOver, allowed, portalHidTryAgain;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {true, false, false, false, {"continue"}},
        {false, false, false, false, {"tryagain"}},
        {false, true, false, false, {"quit"}},
        {false, true, true, false, {"tryagain", "quit"}},
        {false, true, true, true, {"quit"}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh panel. The first TearDown here closes the framework's own SetUp,
        // and the last SetUp is closed by the framework's TearDown, so the pairs stay balanced.
        TearDown();
        SetUp();
        panel->SetSize(kPanelWidth, 500);
        for (const char* name : {"continue", "tryagain", "quit"}) {
            panel->FindChild(name, -1)->SetSize(kButtonWidth, 52);
            // The left edge of 7 is a throwaway: a lone button belongs at 170, so the panel has to
            // move it. The top must stay as given.
            panel->FindChild(name, -1)->SetPosition(7, kButtonsTop);
        }
        // Hidden before SetResult, because the panel must respect a button that is already hidden
        // and centre the rest without it.
        if (c.portalHidTryAgain) panel->FindChild("tryagain", -1)->SetVisible(false);
        panel->SetResult(c.passed, c.gameOver, c.allowed);
        std::vector<std::string> order = Play();
        // The shown buttons stand side by side on their row, the row centred in the panel.
        const int count = static_cast<int>(c.buttons.size());
        // One button gives (540 - 200) / 2 = 170. Two share 400 pixels plus one gap, so the row
        // starts at (140 - gap) / 2.
        int left = (kPanelWidth - count * kButtonWidth - (count - 1) * LevelOver::kButtonGap) / 2;
        // The names in a case run from left to right, so "tryagain" has to stand left of "quit".
        for (const std::string& name : c.buttons) {
            const TRect rect = panel->FindChild(name.c_str(), -1)->GetRect();
            EXPECT_EQ(rect.left, left) << name << " of " << count;
            EXPECT_EQ(rect.top, kButtonsTop) << name;
            left += kButtonWidth + LevelOver::kButtonGap;
        }
        std::vector<std::string> buttons;
        for (const std::string& name : order) {
            if (name == "continue" || name == "tryagain" || name == "quit") buttons.push_back(name);
        }
        // Sorted on both sides, because this checks which buttons appear and not which comes
        // first.
        std::sort(buttons.begin(), buttons.end());
        std::vector<std::string> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(buttons, expected) << c.passed << c.gameOver << c.allowed << c.portalHidTryAgain;
    }
}

TEST_F(LevelOverTest, MissingCountsDoNotStopTheAnimation)
{
    // Takes out the first and the last count, so the animation has to cope with a gap at both ends
    // of the run.
    for (const char* name : {"served", "score"}) {
        TWindow* window = panel->FindChild(name, -1);
        // Unlinked before the delete, so the parent keeps no pointer to a dead window.
        window->GetParent()->RemoveChild(window);
        delete window;
    }
    panel->SetResult(false, false, false);
    panel->SetExpert(false);
    std::vector<std::string> order = Play();
    EXPECT_EQ(order, (std::vector<std::string>{"lost", "levelscore", "tryagain"}));
}

TEST_F(LevelOverTest, TaskStepsThePanelUntilFinished)
{
    EXPECT_GE(modal->GetTaskCount(), 1);
    // A second task on the same panel, stepped by hand. The modal window's own tasks do not run
    // here, so every step of the panel comes from this one.
    TLevelOverTask task(panel);
    int runs = 1;
    while (task.Step())
        ++runs;
    EXPECT_EQ(panel->GetState(), LevelOver::kFinished);
    EXPECT_GT(runs, 62);  // the first second only waits
}

}  // namespace
}  // namespace screens
