// Handing an address to the desktop's browser.
#pragma once
#include <string>

namespace sys {

// Opens an http or https address with xdg-open (an argument vector, no shell); false for any
// other address or when the program cannot be started.
bool OpenAddress(const std::string& address);
// True for an address that OpenAddress accepts.
bool IsWebAddress(const std::string& address);

} // namespace sys
