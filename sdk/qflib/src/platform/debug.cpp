#include "debug.h"

#include "sys/clock.h"
#include "sys/file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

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

namespace {

// The qualified name inside a compiler's pretty function text: "TEvent TPlatform::GetEvent()"
// gives "TPlatform::GetEvent"; brackets such as "(anonymous namespace)" stay part of the name.
std::string_view QualifiedName(std::string_view pretty)
{
    size_t end = pretty.rfind(')');
    if (end == std::string_view::npos)
        return pretty;
    int depth = 0;
    for (size_t i = end + 1; i-- > 0;) {
        depth += pretty[i] == ')' ? 1 : pretty[i] == '(' ? -1 : 0;
        if (depth == 0) {
            end = i;
            break;
        }
    }
    size_t begin = end;
    depth = 0;
    while (begin > 0) {
        const char ch = pretty[begin - 1];
        if (ch == ')' || ch == '>')
            ++depth;
        else if (ch == '(' || ch == '<')
            --depth;
        else if (ch == ' ' && depth == 0)
            break;
        --begin;
    }
    return pretty.substr(begin, end - begin);
}

} // namespace

void TraceLine(const char* prettyFunction, const char* file, int line)
{
    const std::string_view name = QualifiedName(prettyFunction ? prettyFunction : "");
    DebugLog("TRACE:%.*s %s, %d", static_cast<int>(name.size()), name.data(), file, line);
}

void SharedPointerFailure(const char* failure, const char* description)
{
    DebugLog("Shared pointer failure: %s: %s", failure ? failure : "", description ? description : "");
    ASSERT(0);
}
