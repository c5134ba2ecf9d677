// The shipped screen scripts and string table: every script compiles, and every label that the
// code or a script shows literally has an English text.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "stringtable.h"
#include "sys/file.h"

namespace {

const std::string kScripts = std::string(QF_SOURCE_DIR) + "/game/assets/scripts/";
const std::string kStrings = std::string(QF_SOURCE_DIR) + "/game/assets/strings/strings.xml";
const std::string kManifest = std::string(QF_SOURCE_DIR) + "/game/assets/manifest.txt";

TEST(ShippedScreens, EveryScriptCompiles)
{
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
        if (entry.path().extension() != ".lua") continue;
        ++scripts;
        std::string text;
        ASSERT_TRUE(sys::ReadBinaryFile(entry.path().string(), text));
        lua_State* state = lua_open();
        int status = luaL_loadbuffer(state, text.data(), text.size(), entry.path().filename().c_str());
        EXPECT_EQ(status, 0) << entry.path() << ": " << (lua_isstring(state, -1) ? lua_tostring(state, -1) : "");
        lua_close(state);
    }
    EXPECT_GT(scripts, 0);
}

TEST(ShippedScreens, LabelsShownHaveTexts)
{
    TStringTable table;
    ASSERT_TRUE(table.Load(kStrings.c_str()));
    std::set<std::string> labels = {
        "introgoal", "introexpert", "gameover", "newtable", "tabledescrip", "welcome", "yourrank", "gamemode1",
        "endlesswebeasy", "endlesswebmedium", "endlesswebhard", "endlesseasy", "endlessmedium", "endlesshard",
        "goal", "expertgoal", "hudlevel", "hudscore", "windowtitle", "downloadurl", "orderchain", "foodchain", "disheschain", "checkchain",
        "colorchain"};
    // Literal labels and the names that the scripts' button helpers turn into labels.
    const std::regex literal("label = \"([a-z_0-9]+)\"");
    const std::regex helper("(?:MenuButton|Small|Tool|Choice|Label|Note|Row|Level)\\(\"([a-z_]+)\"");
    for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
        std::string text;
        ASSERT_TRUE(sys::ReadBinaryFile(entry.path().string(), text));
        for (const std::regex* pattern : {&literal, &helper}) {
            for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
                labels.insert((*it)[1].str());
        }
    }
    for (const std::string& label : labels)
        EXPECT_NE(table.FindEntry(TString(label.c_str())), nullptr) << label;
}

// Every picture a script shows is one the asset checker vouches for.
TEST(ShippedScreens, PicturesShownAreShippedTextures)
{
    std::string manifest;
    ASSERT_TRUE(sys::ReadBinaryFile(kManifest, manifest));
    std::set<std::string> textures;
    const std::regex texture("(?:^|\\n)texture ([^ \\n]+)");
    for (std::sregex_iterator it(manifest.begin(), manifest.end(), texture), end; it != end; ++it)
        textures.insert((*it)[1].str());
    // Literal names only: a name the script builds ("ui/screens/r" .. n) is not one texture.
    const std::regex image("image = \"([^\"]+)\"(?!\\s*\\.\\.)");
    for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
        std::string text;
        ASSERT_TRUE(sys::ReadBinaryFile(entry.path().string(), text));
        for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it)
            EXPECT_EQ(textures.count((*it)[1].str()), 1u) << entry.path().filename() << ": " << (*it)[1].str();
    }
}

}  // namespace
