// UTF-8 and UTF-16 texts at the edge of the page host.
#pragma once

#include <string>

namespace pagehost {

// Malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

} // namespace pagehost
