#include "sys/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <mutex>
#include <vector>

extern char** environ;

namespace sys {

namespace {
constexpr size_t kMaxAddressLength = 8192; // longer is no address a page would give

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != 0; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}
} // namespace

bool IsWebAddress(const std::string& address)
{
    if (address.empty() || address.size() > kMaxAddressLength) return false;
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7F) return false;
    }
    return (StartsWithNoCase(address, "http://") && address.size() > 7) ||
           (StartsWithNoCase(address, "https://") && address.size() > 8);
}

bool OpenAddress(const std::string& address)
{
    if (!IsWebAddress(address)) return false;
    // Some desktops keep xdg-open running as long as the browser: never wait for it here;
    // earlier ones are reaped as they end.
    static std::mutex mutex;
    static std::vector<pid_t> running;
    std::lock_guard lock(mutex);
    std::erase_if(running, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    running.push_back(pid);
    return true;
}

} // namespace sys
