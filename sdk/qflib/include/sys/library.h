// Dynamic libraries, opened only by absolute path.
#pragma once
#include <string>

namespace sys {

// Opens the library at an absolute path; null when the path is relative or loading fails.
void* OpenLibrary(const std::string& absolutePath);
// Address of an exported symbol, or null.
void* FindSymbol(void* library, const char* name);
// Closes a library opened by OpenLibrary; null is ignored.
void CloseLibrary(void* library);

// File name of a library on this system ("name" gives "name.so").
std::string LibraryFileName(const std::string& name);

} // namespace sys
