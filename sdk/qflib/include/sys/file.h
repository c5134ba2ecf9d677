// Whole-file reading.
#pragma once
#include <string>
#include <string_view>

namespace sys {

// Reads the whole file as bytes. False when it cannot be opened or read.
bool ReadBinaryFile(std::string_view path, std::string& out);

// Reads the whole file as Windows text mode read it: CR LF becomes LF and a Ctrl-Z ends the text.
bool ReadTextFile(std::string_view path, std::string& out);

// Applies the text-mode rules to bytes already read.
std::string TextModeFromBytes(std::string_view bytes);

} // namespace sys
