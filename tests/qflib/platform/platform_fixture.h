// A platform on the in-memory window system, a stub display and a clock the test moves.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "debug.h"
#include "hostlink.h"
#include "platform.h"
#include "platform/platformdata.h"
#include "stubdisplayhandler.h"
#include "sys/clock.h"
#include "sys/fakewindow.h"
#include "sys/file.h"

inline std::atomic<uint32_t> gTestNow{100000};
inline uint32_t TestClock()
{
    return gTestNow.load();
}

// A window of another program that hosts the game (the control's window).
constexpr sys::WindowHandle kHostWindow = 0x1a2b;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mHome = "/tmp/qf-platform-test-" + std::to_string(getpid());
        setenv("XDG_DATA_HOME", mHome.c_str(), 1);
        unsetenv("QUORVEL_HOST_FD");
        sys::SetClockSource(TestClock);
        sys::SetWindowSystem(&mWindows);
        mWindows.AddForeignWindow(kHostWindow, "host");
        mWindows.MoveWindow(kHostWindow, 0, 0, 400, 300);
        HostLinkReset();
        // Embedded, so no instance lock is taken: test processes run side by side.
        TPlatformData* data = CreatePlatformData(nullptr, nullptr, "", 1, true);
        data->mParentWindow = kHostWindow;
        mData = data;
        mPlatform = new TPlatform(data);
        mPlatform->CreateAppWindow();
        mWindow = mPlatform->GetWindow();
        mDisplay = new TStubDisplayHandler();
        mPlatform->SetDisplayHandler(mDisplay);
    }

    void TearDown() override
    {
        delete mPlatform;
        HostLinkReset();
        sys::SetWindowSystem(nullptr);
        sys::SetClockSource(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mHome, ignored);
    }

    // Runs the platform stand-alone from here on (the instance lock is not under test here).
    void StandAlone()
    {
        mData->mEmbedded = false;
        mData->mParentWindow = 0;
    }

    TEvent Next()
    {
        TEvent event;
        mPlatform->GetEvent(&event);
        return event;
    }

    // The next event that is neither idle nor none (within a few turns).
    TEvent NextReal()
    {
        for (int i = 0; i < 16; ++i) {
            TEvent event = Next();
            if (event.type != kEventIdle && event.type != kEventNone) return event;
        }
        return TEvent{kEventIdle, 0, 0, 0};
    }

    void Post(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        sys::TMessage m;
        m.window = mWindow;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        mWindows.InjectMessage(m);
    }

    static std::string Log()
    {
        std::string text;
        sys::ReadBinaryFile(GetLogPath().CStr(), text);
        return text;
    }

    std::string mHome;
    sys::TFakeWindowSystem mWindows;
    TPlatformData* mData = nullptr;
    TPlatform* mPlatform = nullptr;
    TStubDisplayHandler* mDisplay = nullptr;
    uint64_t mWindow = 0;
};
