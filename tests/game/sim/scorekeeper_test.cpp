/*
 * Checks how a score keeper turns actions, chair bonuses, tips and penalties into a running score
 * and the popups that show it. Each test builds its own keeper from a settings text, so no score
 * or chain carries over from one test to another. Actions, bonuses and penalties count at once,
 * while a tip pays only after Update has run its flight to the end. The order of calls within a
 * test matters, because chains and the lower limit of the score depend on what came before.
 */
#include "sim/scorekeeper.h"

#include <gtest/gtest.h>

#include "actorfixtures.h"

#include <climits>
#include <cmath>

namespace {

using fixtures::TSettings;

// Dishes and checks are worth 0, so a test can start or extend a chain with them and leave the
// score alone.
constexpr const char* kSettings =
    "<globalConfig maxChairBonusMultiplier=\"4\" baseChairBonus=\"100\">"
    "<actionPoints ticket=\"5\" food=\"10\" dishes=\"0\" check=\"0\"/></globalConfig>";

// Find gives the position of the match, and 0 is a match at the very start, so the test is for >=
// 0 and not for a true value.
bool HasChainLine(const TScorePopup& popup)
{
    return TString(popup.text).Find("<br>") >= 0;
}

} // namespace

TEST(ScoreKeeper, ActionChainsMultiplyAndRestartOnAnotherKind)
{
    TScoreKeeper keeper{TSettings{kSettings}};
    keeper.AwardAction(kActionFood, 100, 100);
    keeper.AwardAction(kActionFood, 100, 100);
    keeper.AwardAction(kActionFood, 100, 100);
    // Stops the test here if a popup is missing, since the iterator below is dereferenced three
    // times.
    ASSERT_EQ(keeper.GetPopups().size(), 3u);
    auto popup = keeper.GetPopups().begin();
    EXPECT_STREQ(popup->text.CStr(), "+ 10!");
    EXPECT_FALSE(HasChainLine(*popup));
    ++popup;
    // Only the start is compared, because a chain line follows the points from the second action
    // on.
    EXPECT_EQ(popup->text.Find("+ 20!"), 0);
    EXPECT_TRUE(HasChainLine(*popup));
    ++popup;
    EXPECT_EQ(popup->text.Find("+ 30!"), 0);
    // 10 x 1 + 10 x 2 + 10 x 3 = 60.
    EXPECT_EQ(keeper.GetScore(), 60);

    keeper.AwardAction(kActionTicket, 0, 0);  // 5 x 1
    keeper.AwardAction(kActionFood, 0, 0);    // the food chain starts again at 1
    EXPECT_EQ(keeper.GetScore(), 60 + 5 + 10);
}

TEST(ScoreKeeper, ZeroPointActionsChainAndCountServedWithoutPopup)
{
    TScoreKeeper keeper{TSettings{kSettings}};
    keeper.AwardAction(kActionCheck, 0, 0);
    keeper.AwardAction(kActionCheck, 0, 0);
    EXPECT_TRUE(keeper.GetPopups().empty());
    // A check counts as served even when it is worth no points.
    EXPECT_EQ(keeper.GetServed(), 2);
    EXPECT_EQ(keeper.GetScore(), 0);
}

TEST(ScoreKeeper, ChairBonusIsCappedAndColoured)
{
    TScoreKeeper keeper{TSettings{kSettings}};
    // Seven times 100 would be 700, but the multiplier is capped at 4, which gives 400.
    keeper.AwardChairBonus(7, 1, 50, 60);
    ASSERT_EQ(keeper.GetPopups().size(), 1u);
    const TScorePopup& popup = keeper.GetPopups().front();
    EXPECT_STREQ(popup.text.CStr(), "+ 400!");  // no action yet: no colour-chain line
    EXPECT_EQ(popup.colour.r, 0.0f);
    EXPECT_EQ(popup.colour.b, 1.0f);
    EXPECT_EQ(keeper.GetScore(), 400);

    // Worth 0 points, so it makes no popup and the score stays 400, yet the next bonus now has an
    // action to show a chain line for.
    keeper.AwardAction(kActionDishes, 0, 0);
    keeper.AwardChairBonus(1, 9, 0, 0);  // an unknown colour stays white
    EXPECT_TRUE(HasChainLine(keeper.GetPopups().back()));
    EXPECT_EQ(keeper.GetPopups().back().colour.g, 1.0f);
    EXPECT_EQ(keeper.GetScore(), 500);

    keeper.AwardChairBonus(0, 1, 0, 0);  // a bonus below 1 shows nothing
    // The two popups are those of the 400 and the 100; neither the dishes nor the zero bonus added
    // one.
    EXPECT_EQ(keeper.GetPopups().size(), 2u);
}

TEST(ScoreKeeper, PenaltiesNeverTakeTheScoreBelowTheLevelStart)
{
    TScoreKeeper keeper{TSettings{kSettings}};
    // The score stays at 0, the level's start, but the popup still shows the full -50 and the
    // change is counted.
    keeper.AddPoints(-50, 10, 10);
    EXPECT_EQ(keeper.GetScore(), 0);
    EXPECT_EQ(keeper.GetPointChanges(), 1);
    ASSERT_EQ(keeper.GetPopups().size(), 1u);
    EXPECT_STREQ(keeper.GetPopups().front().text.CStr(), "-50");
    EXPECT_EQ(keeper.GetPopups().front().colour.r, 1.0f);
    EXPECT_EQ(keeper.GetPopups().front().colour.g, 0.0f);

    keeper.AwardAction(kActionFood, 0, 0);
    keeper.AddPoints(-4, 0, 0);
    // 10 - 4 = 6 is above the level's start, so the penalty is taken in full.
    EXPECT_EQ(keeper.GetScore(), 6);
}

TEST(ScoreKeeper, TipFliesForOneSecondThenPaysWithABobbingPopup)
{
    TScoreKeeper keeper{TSettings{kSettings}};
    int restarts = 0;
    keeper.SetMoneyListener([&] { ++restarts; });
    keeper.AddTip(0, 0, 0);
    keeper.AddTip(-3, 0, 0);
    EXPECT_TRUE(keeper.GetCoins().empty());

    keeper.AddTip(15, 200, 300);
    float highest = 300.0f;
    // 49 ticks of 0.02 s make 0.98 s, just short of the landing, so there is still a coin for
    // front() to read; the 0.03 s update after the loop takes it past one second.
    for (int tick = 0; tick < 49; ++tick) {
        keeper.Update(0.02f);
        highest = std::min(highest, keeper.GetCoins().front().y);
    }
    EXPECT_EQ(keeper.GetScore(), 0);
    // Screen y grows downwards, so the smallest value is the top of the arc, 40 above the start.
    EXPECT_NEAR(highest, 260.0f, 0.5f);
    keeper.Update(0.03f);
    EXPECT_TRUE(keeper.GetCoins().empty());
    EXPECT_EQ(keeper.GetScore(), 15);
    EXPECT_EQ(restarts, 1);
    ASSERT_EQ(keeper.GetPopups().size(), 1u);
    const TScorePopup popup = keeper.GetPopups().front();
    EXPECT_STREQ(popup.text.CStr(), "+ 15!");
    EXPECT_TRUE(popup.riseAndFall);
    EXPECT_EQ(popup.x, 200.0f);
    EXPECT_NEAR(popup.y, 300.0f, 3.5f);  // it already rose in the tick that made it

    float top = 300.0f;
    float last = 300.0f;
    // The height is read before each update, so when the popup is gone, last still holds its final
    // position.
    while (!keeper.GetPopups().empty()) {
        last = keeper.GetPopups().front().y;
        top = std::min(top, last);
        keeper.Update(0.01f);
    }
    EXPECT_LT(top, 300.0f);
    EXPECT_NEAR(last, 300.0f, 2.0f);  // back down where it started
}

TEST(ScoreKeeper, LevelStartAndRestartClearFlightsAndCounters)
{
    TScoreKeeper keeper{TSettings{kSettings}};
    keeper.AwardAction(kActionFood, 0, 0);
    keeper.CountLostGroup();
    // Makes the 10 points so far the score that a restart returns to, and clears the count of lost
    // groups.
    keeper.StartLevel();
    EXPECT_EQ(keeper.GetLevelStartScore(), 10);
    EXPECT_EQ(keeper.GetLost(), 0);
    keeper.CountLostGroup();
    keeper.AwardAction(kActionTicket, 0, 0);
    keeper.AwardAction(kActionCheck, 0, 0);
    keeper.AddTip(20, 0, 0);
    // The ticket had raised the score to 15; the restart drops it to 10 again.
    keeper.RestartLevel();
    EXPECT_EQ(keeper.GetScore(), 10);
    EXPECT_EQ(keeper.GetServed(), 0);
    EXPECT_EQ(keeper.GetLost(), 0);
    EXPECT_TRUE(keeper.GetCoins().empty());
    EXPECT_TRUE(keeper.GetPopups().empty());
    // Two seconds is twice a tip's flight, so a coin that outlived the restart would have paid its
    // 20 by now.
    for (int tick = 0; tick < 100; ++tick)
        keeper.Update(0.02f);
    EXPECT_EQ(keeper.GetScore(), 10);  // the tip in flight is lost
}

TEST(ScoreKeeper, MissingSettingsUseDefaultsAndOutOfRangeKindsAreIgnored)
{
    // Without a globalConfig element the cap falls back to 4 and the base chair bonus to 100.
    TScoreKeeper keeper{TSettings{"<other/>"}};
    EXPECT_EQ(keeper.GetMaxChairBonusMultiplier(), 4);
    keeper.AwardChairBonus(1, 0, 0, 0);
    EXPECT_EQ(keeper.GetScore(), 100);
    keeper.AwardAction(42, 0, 0);
    keeper.AwardAction(-1, 0, 0);
    EXPECT_EQ(keeper.GetScore(), 100);
}

TEST(ScoreKeeper, HugePointsFromTheSettingsStopAtTheTopOfTheRange)
{
    TScoreKeeper keeper{TSettings{"<globalConfig maxChairBonusMultiplier=\"99\" baseChairBonus=\"2000000000\">"
                                  "<actionPoints ticket=\"2000000000\"/></globalConfig>"}};
    keeper.AwardAction(kActionTicket, 0, 0);
    // The first ticket fits in an int, but the second is doubled by the chain to 4000000000, so
    // the sum must stop at INT_MAX and not wrap round to a negative score.
    keeper.AwardAction(kActionTicket, 0, 0);
    EXPECT_EQ(keeper.GetScore(), INT_MAX);
    keeper.AwardChairBonus(3, 0, 0, 0);
    keeper.AddPoints(5, 0, 0);
    EXPECT_EQ(keeper.GetScore(), INT_MAX);
}
