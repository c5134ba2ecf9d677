#include "debug.h"

#include "sys/clock.h"
#include "sys/file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kMaxMessageLength = 19999;       // longer messages are cut
constexpr uint64_t kMaxLogFileSize = 100000;   // a file this large takes no more lines
constexpr const char* kLogFileName = "/logfile.txt";

// The path is set once at start-up but read from every logging thread, so it is guarded
// rather than shared as a TString (whose count is not atomic).
std::mutex& PathMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& LogPathStorage()
{
    static std::string path;
    return path;
}

std::string CopyLogPath()
{
    std::lock_guard<std::mutex> lock(PathMutex());
    return LogPathStorage();
}

void WriteLine(const std::string& line)
{
    const std::string path = CopyLogPath();
    if (!path.empty()) {
        const sys::AppendResult result = sys::AppendWhole(path, line, kMaxLogFileSize);
        if (result != sys::AppendResult::kFailed)
            return;
    }
    sys::WriteStdErr(line);
}

} // namespace

void StartLog(const char* folder)
{
    if (!folder || !*folder)
        return;
    sys::MakeFolder(folder);
    std::string path = std::string(folder) + kLogFileName;
    sys::DeleteFile(path);
    std::lock_guard<std::mutex> lock(PathMutex());
    LogPathStorage() = std::move(path);
}

TString GetLogPath()
{
    const std::string path = CopyLogPath();
    return TString(path.c_str());
}

void DebugLog(const char* format, ...)
{
    char message[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (written < 0)
        message[0] = 0;

    std::string line = sys::LocalTimeText();
    line += ": ";
    line += message;
    line += '\n';
    WriteLine(line);
}

void TraceLine(const char* prettyFunction, const char* file, int line)
{
    // "TEvent TPlatform::GetEvent()" -> "TPlatform::GetEvent"
    const char* end = std::strchr(prettyFunction, '(');
    if (!end)
        end = prettyFunction + std::strlen(prettyFunction);
    const char* begin = end;
    while (begin > prettyFunction && begin[-1] != ' ')
        --begin;
    const int length = static_cast<int>(end - begin);
    DebugLog("TRACE:%.*s %s, %d", length, begin, file, line);
}

void SharedPointerFailure(const char* failure, const char* description)
{
    DebugLog("Shared pointer failure: %s: %s", failure ? failure : "", description ? description : "");
    ASSERT(0);
}
