// The choice of back ends, read from the environment the test harness sets.
#include "sys/backends.h"

#include <cstdlib>
#include <cstring>

namespace sys {

bool UsesMemoryBackends()
{
    const char* value = std::getenv(kBackendsVariable);
    return value != nullptr && std::strcmp(value, kMemoryBackends) == 0;
}

std::string NoDisplayMessage()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return "cannot open the X display: DISPLAY is not set";
    return std::string("cannot open the X display \"") + display + "\"";
}

} // namespace sys
