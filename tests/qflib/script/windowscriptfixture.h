// A platform on the in-memory window system with a stub display, the window script it makes
// (running the built-in library the program carries) and a modal root of 800 x 600.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "debug.h"
#include "lauxlib.h"
#include "modalwindow.h"
#include "platform.h"
#include "platform/platformdata.h"
#include "stubdisplayhandler.h"
#include "sys/clock.h"
#include "sys/fakewindow.h"
#include "sys/file.h"
#include "windowmanager.h"
#include "windowscript.h"

inline std::atomic<uint32_t> gScriptTestNow{200000};
inline uint32_t ScriptTestClock() { return gScriptTestNow.load(); }

class WindowScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mHome = std::filesystem::temp_directory_path() / ("qf-windowscript-" + test);
        setenv("XDG_DATA_HOME", mHome.c_str(), 1);
        unsetenv("QUORVEL_HOST_FD");
        sys::SetClockSource(ScriptTestClock);
        sys::SetWindowSystem(&mWindows);
        TPlatformData* data = CreatePlatformData(nullptr, nullptr, "", 1, true);
        mOldFolder = std::filesystem::current_path();
        // Files the scripts name are found as given, relative to the assets tree.
        std::filesystem::current_path(QF_ASSETS_DIR);
        mPlatform = new TPlatform(data);
        mPlatform->SetDisplayHandler(new TStubDisplayHandler());
        mManager = mPlatform->GetWindowManager();
        mScript = mManager->GetScript();
        mRoot = new TModalWindow();
        mRoot->SetName("root");
        mManager->SetRoot(mRoot);
        mRoot->SetSize(800, 600);
        L = mScript->GetState();
    }
    void TearDown() override
    {
        delete mPlatform;
        std::filesystem::current_path(mOldFolder);
        sys::SetWindowSystem(nullptr);
        sys::SetClockSource(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mHome, ignored);
    }

    // Runs text in the script; a returned function starts as the coroutine.
    void Run(const std::string& text)
    {
        ASSERT_EQ(luaL_loadbuffer(L, text.c_str(), text.size(), "test"), 0) << lua_tostring(L, -1);
        mScript->RunFunction(0, 1);
    }
    std::string Eval(const std::string& expression)
    {
        Run("result = tostring(" + expression + ")");
        lua_getglobal(L, "result");
        std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return value;
    }
    // One frame: time moves on, the window manager handles an idle event, the tasks run.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; i++) {
            gScriptTestNow += 16;
            mManager->HandleEvent(TEvent{kEventIdle, 0, 0, 0});
            mPlatform->RunTasks(0);
        }
    }
    static std::string Log()
    {
        std::string text;
        sys::ReadBinaryFile(GetLogPath().CStr(), text);
        return text;
    }
    static bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }

    std::filesystem::path mHome;
    std::filesystem::path mOldFolder;
    sys::TFakeWindowSystem mWindows;
    TPlatform* mPlatform = nullptr;
    TWindowManager* mManager = nullptr;
    TWindowScript* mScript = nullptr;
    TModalWindow* mRoot = nullptr;
    lua_State* L = nullptr;
};
