// Whole-file reading.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// Reads the whole file as bytes. False when it cannot be opened or read.
bool ReadBinaryFile(std::string_view path, std::string& out);

// Reads the whole file as Windows text mode read it: CR LF becomes LF and a Ctrl-Z ends the text.
bool ReadTextFile(std::string_view path, std::string& out);

// Applies the text-mode rules to bytes already read.
std::string TextModeFromBytes(std::string_view bytes);

enum class AppendResult { kWritten, kFull, kFailed };

// Appends bytes with one write (so lines of several threads never interleave), creating the
// file when missing; nothing is written when the file already holds sizeLimit bytes or more.
AppendResult AppendWhole(std::string_view path, std::string_view bytes, uint64_t sizeLimit);

// Writes bytes to standard error with one write.
void WriteStdErr(std::string_view bytes);

// Creates one folder level; true when it exists afterwards.
bool MakeFolder(std::string_view path);

// Deletes a file; false when there was none or it could not be deleted.
bool DeleteFile(std::string_view path);

} // namespace sys
