// Which window system the process uses.
#include <memory>
#include <mutex>

#include "sys/fakewindow.h"
#include "platform/sys/x11/xlibwindowsystem.h"

namespace sys {

namespace {
std::mutex gChoiceMutex;
TWindowSystem* gInstalled = nullptr;
std::unique_ptr<TWindowSystem> gDefault;
} // namespace

TWindowSystem* GetWindowSystem()
{
    std::lock_guard lock(gChoiceMutex);
    if (gInstalled != nullptr) return gInstalled;
    if (!gDefault) gDefault = CreateXlibWindowSystem();
    if (!gDefault) gDefault = std::make_unique<TFakeWindowSystem>();
    return gDefault.get();
}

void SetWindowSystem(TWindowSystem* system)
{
    std::lock_guard lock(gChoiceMutex);
    gInstalled = system;
}

} // namespace sys
