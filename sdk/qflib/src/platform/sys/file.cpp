#include "sys/file.h"

#include "sys/path.h"

#include <cstdio>
#include <memory>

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
