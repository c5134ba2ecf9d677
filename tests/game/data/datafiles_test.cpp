// The data-file reader: deciphering a file, and the key it takes from the settings once.
#include "datakey.h"
#include "gametestfiles.h"

#include "data/datafiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char kKeyA[] = "QUFBQUFBQUFBQUFBQUFBQQ==";
constexpr char kKeyB[] = "QkJCQkJCQkJCQkJCQkJCQg==";
constexpr char kKeyC[] = "Q0NDQ0NDQ0NDQ0NDQ0NDQw==";
const std::string kPlain = "<globalConfig waiterSpeed=\"300\"/>\n";

std::string Read(const TDataFiles& files, const char* name)
{
    return files.Read(name).CStr();
}

// A scratch folder with a program and a user folder, a data file enciphered with each key and
// the environment's key cleared around the test.
class DataFilesSettings : public testing::Test {
protected:
    void SetUp() override
    {
        unsetenv(kDataKeyEnvironment);
        for (const char* key : {kKeyA, kKeyB, kKeyC})
            mFolder.WriteRaw(std::string(key, 4) + ".xml", TScratchFolder::Encipher(kPlain, key));
    }
    void TearDown() override { unsetenv(kDataKeyEnvironment); }

    void WriteSetting(const char* folder, const char* key)
    {
        mFolder.WriteRaw(std::string(folder) + kSettingsFileName, std::string("datakey=") + key + "\n");
    }
    static TDataFiles FromFolders() { return TDataFiles::FromSettings("program/", "user/"); }

    TScratchFolder mFolder;
};

} // namespace

TEST(DataFiles, ReadDeciphersOrGivesEmpty)
{
    TScratchFolder folder;
    const TDataFiles& files = folder.Files();
    folder.WriteEnciphered("assets/config/global.xml", kPlain);
    EXPECT_EQ(Read(files, "assets/config/global.xml"), kPlain);
    // The engine's separators are accepted.
    EXPECT_EQ(Read(files, "assets\\config\\global.xml"), kPlain);

    // Cipher text broken into CR LF lines still deciphers (text mode, blanks skipped).
    std::string wrapped = TScratchFolder::Encipher(kPlain);
    wrapped.insert(8, "\r\n");
    folder.WriteRaw("wrapped.xml", wrapped);
    EXPECT_EQ(Read(files, "wrapped.xml"), kPlain);

    folder.WriteRaw("empty.xml", "");
    folder.WriteRaw("plain.xml", kPlain);
    for (const char* name : {"empty.xml", "plain.xml", "missing.xml", ""})
        EXPECT_TRUE(files.Read(name).IsEmpty()) << name;
    EXPECT_TRUE(files.Read(nullptr).IsEmpty());

    // Without a key nothing reads, not even a file that deciphers with the folder's.
    EXPECT_TRUE(TDataFiles().Read("assets/config/global.xml").IsEmpty());
    EXPECT_TRUE(TDataFiles("not a key!").Read("assets/config/global.xml").IsEmpty());
}

// Every read that gives nothing says why, naming the file (the log is standard error here); a
// document without its top element is named too, and the reader that reads nothing stays silent.
TEST(DataFiles, FailedReadsAreLoggedByName)
{
    TScratchFolder folder;
    const TDataFiles& files = folder.Files();
    folder.WriteRaw("empty.xml", "");
    folder.WriteRaw("plain.xml", kPlain);
    folder.WriteEnciphered("other.xml", "<somethingElse/>");
    folder.WriteEnciphered("good.xml", kPlain);
    struct TCase {
        const char* name;
        const char* logged;
    };
    for (const TCase& c : {TCase{"missing.xml", "Data file missing.xml: cannot be read"},
                           TCase{"empty.xml", "Data file empty.xml: is empty"},
                           TCase{"plain.xml", "Data file plain.xml: does not decipher"},
                           TCase{"other.xml", "Data file other.xml: holds no <globalConfig> element"},
                           TCase{"good.xml", nullptr}}) {
        testing::internal::CaptureStderr();
        files.ReadDocument(c.name, "globalConfig");
        const std::string logged = testing::internal::GetCapturedStderr();
        if (c.logged)
            EXPECT_NE(logged.find(c.logged), std::string::npos) << c.name << ": " << logged;
        else
            EXPECT_EQ(logged, "") << c.name;
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(TDataFiles().Read("good.xml").IsEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    TDataFiles(std::string(80, 'A').c_str()).Read("good.xml");  // 60 key bytes: refused
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Data file good.xml: the data key does not key the cipher"),
              std::string::npos);
}

TEST_F(DataFilesSettings, ProgramFolderThenUserFileThenEnvironment)
{
    WriteSetting("program/", kKeyA);
    EXPECT_STREQ(FromFolders().GetKeyText().CStr(), kKeyA);
    EXPECT_EQ(Read(FromFolders(), "QUFB.xml"), kPlain);

    WriteSetting("user/", kKeyB);
    EXPECT_STREQ(FromFolders().GetKeyText().CStr(), kKeyB);
    EXPECT_EQ(Read(FromFolders(), "QkJC.xml"), kPlain);

    setenv(kDataKeyEnvironment, kKeyC, 1);
    EXPECT_STREQ(FromFolders().GetKeyText().CStr(), kKeyC);
    EXPECT_EQ(Read(FromFolders(), "Q0ND.xml"), kPlain);
}

TEST_F(DataFilesSettings, KeyIsReadOnceWhenTheReaderIsMade)
{
    WriteSetting("program/", kKeyA);
    const TDataFiles files = FromFolders();
    WriteSetting("user/", kKeyB);
    setenv(kDataKeyEnvironment, kKeyC, 1);
    EXPECT_STREQ(files.GetKeyText().CStr(), kKeyA);
    EXPECT_EQ(Read(files, "QUFB.xml"), kPlain);
    EXPECT_TRUE(files.Read("Q0ND.xml").IsEmpty());
}
