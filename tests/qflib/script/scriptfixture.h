// Shared set-up of the script tests: a log in a fresh folder, a fake platform clock, and
// helpers to run script text and read globals.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "debug.h"
#include "lua.h"
#include "script.h"
#include "task.h"

class ScriptLogTest : public ::testing::Test {
protected:
    static inline int32_t sNow = 0;
    static int32_t FakeTime() { return sNow; }

    void SetUp() override
    {
        sNow = 1000;
        SetPlatformTimeSource(&FakeTime);
        mFolder = std::filesystem::temp_directory_path() /
                  (std::string("qf_script_") + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        StartLog(mFolder.string().c_str());
    }
    void TearDown() override
    {
        SetPlatformTimeSource(nullptr);
        std::filesystem::remove_all(mFolder);
    }

    std::string Log() const
    {
        std::ifstream in(mFolder / "logfile.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

    // Writes a script file in the test folder and returns its path.
    std::string WriteScript(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = mFolder / name;
        std::ofstream(path) << text;
        return path.string();
    }

    static std::string Global(lua_State* L, const char* name)
    {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : (lua_isnil(L, -1) ? "nil" : "?");
        if (lua_isboolean(L, -1)) value = lua_toboolean(L, -1) ? "true" : "false";
        lua_pop(L, 1);
        return value;
    }

    std::filesystem::path mFolder;
};
