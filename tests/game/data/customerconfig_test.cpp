/*
 * Feeds small customer documents to TCustomerConfig and checks the group type it builds for an id.
 * A type starts from the group defaults, takes over the attributes and states it names itself, and
 * only then has its times scaled: passive states by patience, active ones by slowness. The scaling
 * uses the type's final factors, so a type that overrides one also changes the times it inherited.
 * An unknown id gives the defaults scaled by their own factors, while GetDefaults gives them
 * unscaled.
 */
#include "data/customerconfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Holds the awkward cases on purpose: an unknown state id, an element that is neither passive nor
// active, one state given twice, a type under another element name and a repeated type id.
const char kConfig[] = R"(<customerConfig>
  <groupDefaults graphicType="regular" baseTip="20" slowness="2" patience="3" minMS="1500">
    <groupStates>
      <passiveState id="waiting" happyMS="1000" madMS="2000"/>
      <activeState id="eating" durationMS="500"/>
      <activeState id="nonsense" durationMS="9"/>
      <other id="leaving" durationMS="9"/>
    </groupStates>
  </groupDefaults>
  <groupTypes>
    <groupType id="patient" patience="2"/>
    <groupType id="slowpassive" slowness="0.5">
      <groupStates>
        <passiveState id="eating" madMS="100"/>
      </groupStates>
    </groupType>
    <anything id="twice">
      <groupStates>
        <passiveState id="check" happyMS="10" madMS="20"/>
        <activeState id="check" madMS="30"/>
      </groupStates>
    </anything>
    <groupType id="patient" patience="100"/>
  </groupTypes>
</customerConfig>)";

} // namespace

TEST(CustomerConfig, TypeInheritsDefaultsAndScalesByItsOwnFactors)
{
    TCustomerConfig config(kConfig);
    const TGroupType type = config.GetGroupType("patient");
    EXPECT_STREQ(type.graphicType, "regular");
    EXPECT_FLOAT_EQ(type.baseTip, 20.0f);
    EXPECT_FLOAT_EQ(type.patience, 2.0f);  // the first type of that id
    EXPECT_TRUE(type.states[kGroupWaiting].passive);
    // 1000 x 2 = 2000; scaling the defaults before the override would give 3000 or 6000.
    EXPECT_FLOAT_EQ(type.states[kGroupWaiting].happyMS, 2000.0f);  // by the type's patience, not 3
    EXPECT_FLOAT_EQ(type.states[kGroupWaiting].madMS, 4000.0f);
    // The type names no slowness, so it inherits 2: 500 x 2 = 1000.
    EXPECT_FLOAT_EQ(type.states[kGroupEating].durationMS, 1000.0f);  // by the defaults' slowness
    EXPECT_FALSE(type.states[kGroupLeaving].passive);
    EXPECT_FLOAT_EQ(type.states[kGroupLeaving].durationMS, 0.0f);  // neither element counted
    // The defaults themselves stay unscaled.
    EXPECT_FLOAT_EQ(config.GetDefaults().states[kGroupWaiting].happyMS, 1000.0f);
}

TEST(CustomerConfig, StateKindComesFromTheElementName)
{
    TCustomerConfig config(kConfig);
    const TGroupType slow = config.GetGroupType("slowpassive");
    // The defaults make eating active; the type's passiveState element turns it passive.
    EXPECT_TRUE(slow.states[kGroupEating].passive);
    // The inherited duration stays although the kind changed, and the kind now in force picks the
    // factor, so the type's own slowness of 0.5 plays no part.
    EXPECT_FLOAT_EQ(slow.states[kGroupEating].durationMS, 1500.0f);  // 500 scaled by patience 3
    EXPECT_FLOAT_EQ(slow.states[kGroupEating].madMS, 300.0f);

    // A later element for the same state wins; attributes it lacks keep the earlier values.
    const TGroupType twice = config.GetGroupType("twice");
    // The activeState element comes last, so happyMS 10 survives from the passive one, madMS 30
    // replaces 20, and both scale by slowness.
    EXPECT_FALSE(twice.states[kGroupCheck].passive);
    EXPECT_FLOAT_EQ(twice.states[kGroupCheck].happyMS, 20.0f);  // 10 x slowness 2
    EXPECT_FLOAT_EQ(twice.states[kGroupCheck].madMS, 60.0f);
}

TEST(CustomerConfig, UnknownIdAndMissingFileGiveDefaults)
{
    TCustomerConfig config(kConfig);
    const TGroupType unknown = config.GetGroupType("nobody");
    EXPECT_FLOAT_EQ(unknown.states[kGroupWaiting].happyMS, 3000.0f);  // the defaults' own patience
    EXPECT_FLOAT_EQ(unknown.states[kGroupEating].durationMS, 1000.0f);

    TCustomerConfig empty("");
    const TGroupType zero = empty.GetGroupType("patient");
    EXPECT_STREQ(zero.graphicType, "");
    // With no document at all, every state is inactive and zero rather than uninitialised.
    for (const TGroupStateSettings& state : zero.states) {
        EXPECT_FALSE(state.passive);
        EXPECT_FLOAT_EQ(state.durationMS, 0.0f);
    }
}

TEST(CustomerConfig, GraphicTypeIsCutAndChecked)
{
    const std::string longName(200, 'g');
    const std::string text = "<customerConfig><groupDefaults graphicType=\"" + longName +
                             "\"/><groupTypes><t id=\"up\" graphicType=\"../../config\"/>"
                             "<t id=\"zero\" slowness=\"0\"/></groupTypes></customerConfig>";
    TCustomerConfig config(text.c_str());
    // A name of 200 characters keeps its first 127.
    EXPECT_EQ(std::strlen(config.GetDefaults().graphicType), 127u);
    EXPECT_EQ(std::string(config.GetDefaults().graphicType), longName.substr(0, 127));
    EXPECT_STREQ(config.GetGroupType("up").graphicType, "");  // would leave the pictures' folder
}

TEST(CustomerConfig, ZeroSlownessZeroesActiveTimes)
{
    TCustomerConfig config("<customerConfig><groupDefaults patience=\"1\"><groupStates>"
                           "<activeState id=\"eating\" durationMS=\"500\"/>"
                           "<passiveState id=\"ready\" madMS=\"700\"/></groupStates></groupDefaults>"
                           "</customerConfig>");
    const TGroupType type = config.GetGroupType("x");
    // Slowness is absent and so counts as 0: 500 x 0 = 0. The passive state uses patience 1 and
    // keeps its 700.
    EXPECT_FLOAT_EQ(type.states[kGroupEating].durationMS, 0.0f);
    EXPECT_FLOAT_EQ(type.states[kGroupReady].madMS, 700.0f);
}
