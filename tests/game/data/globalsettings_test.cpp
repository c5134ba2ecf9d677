/*
 * Parses small settings documents and checks the waiter speed, level timings and score values read
 * from them. Times in milliseconds come back as seconds. Built-in defaults apply only when the
 * top-level globalConfig element is absent; once it is there, a missing attribute reads as 0. The
 * closing time has no default of its own, so the caller passes in the value to keep.
 */
#include "data/globalsettings.h"

#include <gtest/gtest.h>

namespace {

TXmlNode* Parse(TXmlNode& document, const char* text)
{
    document.ParseString(text);
    return &document;
}

} // namespace

TEST(GlobalSettings, ValuesAndUnits)
{
    TXmlNode document;
    Parse(document, "<globalConfig waiterSpeed=\"250.5\" foodReadyMS=\"2500\" closingTimeMS=\"7000\""
                    " drinkRefreshMS=\"8000\" drinkMood=\"2\" maxChairBonusMultiplier=\"5\" baseChairBonus=\"50\">"
                    "<actionPoints ticket=\"10\" food=\"20\" Dishes=\"99\" crab=\"7\" crab=\"9\" other=\"3\"/>"
                    "</globalConfig>");
    EXPECT_FLOAT_EQ(ReadWaiterSpeed(document), 250.5f);
    const TLevelTimings timings = ReadLevelTimings(document, 10.0f, true);
    // 2500 ms / 1000 = 2.5 s; the closing and drink times convert the same way.
    EXPECT_FLOAT_EQ(timings.foodReady, 2.5f);
    // The file's value replaces the 10 passed in as the previous closing time.
    EXPECT_FLOAT_EQ(timings.closingTime, 7.0f);
    EXPECT_FLOAT_EQ(timings.drinkRefresh, 8.0f);
    EXPECT_EQ(timings.drinkMood, 2);
    // The last argument switches drinks off, which zeroes both drink values although the file sets
    // them.
    const TLevelTimings noDrinks = ReadLevelTimings(document, 10.0f, false);
    EXPECT_FLOAT_EQ(noDrinks.drinkRefresh, 0.0f);
    EXPECT_EQ(noDrinks.drinkMood, 0);

    const TScoreSettings score = ReadScoreSettings(document);
    EXPECT_EQ(score.maxChairBonusMultiplier, 5);
    EXPECT_EQ(score.baseChairBonus, 50);
    // No action scores nothing; this slot has no key in the file.
    EXPECT_EQ(score.actionPoints[kActionNone], 0);
    EXPECT_EQ(score.actionPoints[kActionTicket], 10);
    EXPECT_EQ(score.actionPoints[kActionFood], 20);
    EXPECT_EQ(score.actionPoints[kActionDishes], 0);  // the key differs in case only
    EXPECT_EQ(score.actionPoints[kActionCrab], 9);    // the last of a repeated key
}

TEST(GlobalSettings, DefaultsOnlyWithoutGlobalConfig)
{
    TXmlNode missing;
    Parse(missing, "<other/><actionPoints ticket=\"10\"/>");
    EXPECT_FLOAT_EQ(ReadWaiterSpeed(missing), kDefaultWaiterSpeed);
    const TLevelTimings timings = ReadLevelTimings(missing, 4.0f, true);
    EXPECT_FLOAT_EQ(timings.foodReady, 2.0f);
    EXPECT_FLOAT_EQ(timings.closingTime, 4.0f);  // the previous value stays
    const TScoreSettings score = ReadScoreSettings(missing);
    EXPECT_EQ(score.maxChairBonusMultiplier, 4);
    EXPECT_EQ(score.baseChairBonus, 100);
    EXPECT_EQ(score.actionPoints[kActionTicket], 0);  // actionPoints outside globalConfig

    // A nested globalConfig is not a top-level element either.
    TXmlNode nested;
    Parse(nested, "<root><globalConfig waiterSpeed=\"1\"/></root>");
    EXPECT_FLOAT_EQ(ReadWaiterSpeed(nested), kDefaultWaiterSpeed);

    TXmlNode bare;
    Parse(bare, "<globalConfig/>");
    // An empty globalConfig is enough to turn the defaults off, so the speed is 0 and not
    // kDefaultWaiterSpeed.
    EXPECT_FLOAT_EQ(ReadWaiterSpeed(bare), 0.0f);
    EXPECT_FLOAT_EQ(ReadLevelTimings(bare, 4.0f, false).foodReady, 0.0f);
    // The previous closing time of 4 is dropped too, because the element exists.
    EXPECT_FLOAT_EQ(ReadLevelTimings(bare, 4.0f, false).closingTime, 0.0f);
    EXPECT_EQ(ReadScoreSettings(bare).baseChairBonus, 0);
}
