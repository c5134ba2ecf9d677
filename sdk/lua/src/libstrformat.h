// Text helpers of the string library that need no runtime: the quoted
// literals of string.format's %Q and the escape decoder of string.lualex.
#ifndef QFLUA_LIBSTRFORMAT_H
#define QFLUA_LIBSTRFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace qflua {

// Appends a double-quoted literal of the bytes that the lexer reads back as them.
void AppendQuotedBytes(std::string& out, const char* s, size_t len);

// Appends L"..." with escapes so that the lexer reads back the same units.
void AppendQuotedUnits(std::string& out, const char16_t* units, size_t len);

// Decodes backslash escapes of s; with wide output every character becomes
// two bytes (UTF-16 little-endian held in a byte string).
std::string DecodeEscapes(const char* s, size_t len, bool wide);

}  // namespace qflua

#endif
