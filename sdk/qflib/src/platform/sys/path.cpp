/*
 * Linux path helpers: one turns backslashes into forward slashes, the others read the running
 * executable's path from /proc and cut it down to its folder.
 */
#include "sys/path.h"

#include <climits>
#include <unistd.h>

namespace sys {

std::string NativePath(std::string_view path)
{
    std::string native(path);
    for (char& ch : native)
        if (ch == '\\')
            ch = '/';
    return native;
}

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramFolder()
{
    std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

} // namespace sys
