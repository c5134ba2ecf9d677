// Which window system the process uses.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/sys/x11/xlibwindowsystem.h"
#include "sys/backends.h"
#include "sys/fakewindow.h"

namespace sys {

namespace {
// Settles which window system the process uses. An installed one wins; otherwise the first call
// that needs one makes a default, the fake for memory backends or the Xlib one, and later calls
// reuse it. The entry points share these variables under the mutex.
std::mutex gChoiceMutex;
TWindowSystem* gInstalled = nullptr;
std::unique_ptr<TWindowSystem> gDefault;

// Under gChoiceMutex.
bool OpenLocked(std::string* error)
{
    if (gInstalled != nullptr || gDefault) return true;
    if (UsesMemoryBackends()) {
        gDefault = std::make_unique<TFakeWindowSystem>();
        return true;
    }
    gDefault = CreateXlibWindowSystem();
    if (gDefault) return true;
    if (error) *error = NoDisplayMessage();
    return false;
}
} // namespace

bool OpenWindowSystem(std::string* error)
{
    std::lock_guard lock(gChoiceMutex);
    return OpenLocked(error);
}

TWindowSystem* GetWindowSystem()
{
    std::string error;
    {
        std::lock_guard lock(gChoiceMutex);
        if (OpenLocked(&error)) return gInstalled != nullptr ? gInstalled : gDefault.get();
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
}

void SetWindowSystem(TWindowSystem* system)
{
    std::lock_guard lock(gChoiceMutex);
    // The pointer is borrowed and not deleted here; null brings back the default, made on the next
    // use if needed.
    gInstalled = system;
}

} // namespace sys
