/*
 * Reads, appends and removes files and makes folders, converting paths with NativePath first and
 * reporting failure by return value. ReadTextFile passes the bytes of ReadBinaryFile through
 * TextModeFromBytes, which imitates the text mode of the Windows C runtime. AppendWhole opens and
 * closes the file on each call.
 */
#include "sys/file.h"

#include "sys/path.h"

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

bool ReadBinaryFile(std::string_view path, std::string& out)
{
    out.clear();
    const std::string native = NativePath(path);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(native.c_str(), "rb"), std::fclose);
    if (!file)
        return false;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        out.append(chunk, got);
    // fread returns 0 at the end and on an error alike, so ferror tells them apart; after an error
    // out keeps the bytes read so far.
    return !std::ferror(file.get());
}

std::string TextModeFromBytes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == '\x1a')
            break;
        // Only a CR directly before an LF is dropped; a lone CR stays.
        if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text.push_back(ch);
    }
    return text;
}

bool ReadTextFile(std::string_view path, std::string& out)
{
    std::string bytes;
    if (!ReadBinaryFile(path, bytes)) {
        out.clear();
        return false;
    }
    out = TextModeFromBytes(bytes);
    return true;
}

} // namespace sys

namespace sys {

AppendResult AppendWhole(std::string_view path, std::string_view bytes, uint64_t sizeLimit)
{
    const std::string native = NativePath(path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return AppendResult::kFailed;
    // The limit is tested against the size before the write, so a file of 999 bytes under a limit
    // of 1000 still takes the whole text.
    struct stat info{};
    AppendResult result = AppendResult::kWritten;
    if (::fstat(fd, &info) != 0)
        result = AppendResult::kFailed;
    else if (static_cast<uint64_t>(info.st_size) >= sizeLimit)
        result = AppendResult::kFull;
    else if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        result = AppendResult::kFailed;
    ::close(fd);
    return result;
}

void WriteStdErr(std::string_view bytes)
{
    const ssize_t ignored = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    (void)ignored;
}

bool MakeFolder(std::string_view path)
{
    const std::string native = NativePath(path);
    if (::mkdir(native.c_str(), 0755) == 0)
        return true;
    // mkdir also fails when the path exists, so an existing folder, or a link to one, counts as
    // success.
    struct stat info{};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(std::string_view path)
{
    const std::string native = NativePath(path);
    return ::unlink(native.c_str()) == 0;
}

} // namespace sys
