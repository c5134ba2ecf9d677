#include "sys/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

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
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands the address on and ends quickly; reap it so no zombie is left.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace sys
