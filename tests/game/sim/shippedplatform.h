// A platform with the software display over the shipped data and art of the run-time tree, a
// fake window system, a test clock and the animations' task list, for the tests that need real
// pictures. The current folder is the run-time tree while it lives.
#pragma once
#include "animation.h"
#include "platform.h"
#include "platform/display/dxdisplayhandler.h"
#include "platform/platformdata.h"
#include "sys/clock.h"
#include "sys/fakewindow.h"
#include "task.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fixtures {

inline uint32_t gShippedNow = 100000;
inline uint32_t ShippedClock()
{
    return gShippedNow;
}

class TShippedPlatform {
public:
    // tag names the test's own data folder (the debug log goes there).
    explicit TShippedPlatform(const char* tag)
    {
        mPrevious = std::filesystem::current_path();
        mHome = std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", mHome.c_str(), 1);
        sys::SetClockSource(ShippedClock);
        SetAnimationTaskList(&mAnimationTasks);
        sys::SetWindowSystem(&mWindows);
        TPlatformData* data = CreatePlatformData(nullptr, nullptr, "", 1, true);
        mPlatform = new TPlatform(data);
        mPlatform->CreateAppWindow();
        mPlatform->SetDisplayHandler(new TDxDisplayHandler());
        mPlatform->SetDisplay(800, 600, false);
        std::filesystem::current_path(QF_RUNTIME_DIR);
        std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%s/assets/", QF_RUNTIME_DIR);
        // The program's folder holds its settings (the data files' key) as the shipped program's does.
        std::snprintf(data->mProgramFolder, sizeof data->mProgramFolder, "%s/", QF_RUNTIME_DIR);
    }
    ~TShippedPlatform()
    {
        delete mPlatform;
        SetAnimationTaskList(nullptr);
        sys::SetWindowSystem(nullptr);
        sys::SetClockSource(nullptr);
        std::filesystem::current_path(mPrevious);
        std::error_code ignored;
        std::filesystem::remove_all(mHome, ignored);
    }
    TShippedPlatform(const TShippedPlatform&) = delete;
    TShippedPlatform& operator=(const TShippedPlatform&) = delete;

    // The clock moves on by ms and the animations take their step.
    void Step(uint32_t ms)
    {
        gShippedNow += ms;
        mAnimationTasks.RunTasks(0);
    }
    TPlatform* GetPlatform() const { return mPlatform; }

private:
    TTaskList mAnimationTasks;  // declared first: it outlives every player
    sys::TFakeWindowSystem mWindows;
    TPlatform* mPlatform = nullptr;
    std::filesystem::path mPrevious;
    std::filesystem::path mHome;
};

} // namespace fixtures
