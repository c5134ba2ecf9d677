/*
 * Checks where the data key's text comes from: the environment variable wins over the settings
 * file in the user folder, which wins over the one in the program folder. A value that isn't a
 * valid key is passed over in favour of the next source. ReadSetting's handling of a single line
 * is tested as well.
 */
#include "datakey.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr char kKeyA[] = "QUFBQUFBQUFBQUFBQUFBQQ==";
constexpr char kKeyB[] = "QkJCQkJCQkJCQkJCQkJCQg==";
constexpr char kKeyC[] = "Q0NDQ0NDQ0NDQ0NDQ0NDQw==";

class DataKey : public testing::Test {
protected:
    // The variable belongs to the whole process and outranks both files, so a value left over from
    // the shell or another test would decide the result.
    void SetUp() override { unsetenv(kDataKeyEnvironment); }
    void TearDown() override { unsetenv(kDataKeyEnvironment); }

    TTempFolder mProgram;
    TTempFolder mUser;
};

TEST_F(DataKey, ShippedDefaultMatchesTheShippedSettingsFile)
{
    TString shipped;
    ASSERT_TRUE(ReadSetting(QF_SOURCE_DIR "/sdk/qflib/config/quorvel.cfg", kDataKeySetting, shipped));
    EXPECT_EQ(shipped.Length(), 56);
    EXPECT_TRUE(IsValidKeyText(shipped.CStr()));
    EXPECT_STREQ(LoadDataKeyText("", "").CStr(), shipped.CStr());
}

TEST_F(DataKey, EnvironmentThenUserThenProgramFolder)
{
    // The blanks around the name and the value, and the carriage return, must not end up in the
    // key.
    mProgram.Write(kSettingsFileName, std::string("# shipped\n datakey = ") + kKeyA + "\r\n");
    EXPECT_STREQ(LoadDataKeyText(mProgram.Path().c_str(), mUser.Path().c_str()).CStr(), kKeyA);
    mUser.Write(kSettingsFileName, std::string("other=1\ndatakey=") + kKeyB + "\n");
    EXPECT_STREQ(LoadDataKeyText(mProgram.Path().c_str(), mUser.Path().c_str()).CStr(), kKeyB);
    setenv(kDataKeyEnvironment, kKeyC, 1);
    EXPECT_STREQ(LoadDataKeyText(mProgram.Path().c_str(), mUser.Path().c_str()).CStr(), kKeyC);
}

TEST_F(DataKey, InvalidValuesAreSkipped)
{
    mProgram.Write(kSettingsFileName, std::string("datakey=") + kKeyA + "\n");
    // Not base64, and too long for the cipher (57 bytes).
    mUser.Write(kSettingsFileName, "datakey=not a key!\n");
    // 76 base64 characters decode to 57 bytes, so this value fails on length alone.
    setenv(kDataKeyEnvironment, std::string(76, 'A').c_str(), 1);
    EXPECT_STREQ(LoadDataKeyText(mProgram.Path().c_str(), mUser.Path().c_str()).CStr(), kKeyA);
}

TEST_F(DataKey, AValueEndsAtANulByteWithoutItsBlanks)
{
    // The explicit length 7 keeps the text behind the NUL, where a plain literal would stop.
    mProgram.Write(kSettingsFileName, std::string("datakey= ") + kKeyA + std::string(" \0tail\n", 7));
    TString value;
    ASSERT_TRUE(ReadSetting((mProgram.Path() + kSettingsFileName).c_str(), kDataKeySetting, value));
    EXPECT_STREQ(value.CStr(), kKeyA);
}

} // namespace
