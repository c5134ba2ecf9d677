// Makes the Xlib window system; null when no display can be opened.
#pragma once
#include <memory>

#include "sys/window.h"

namespace sys {
std::unique_ptr<TWindowSystem> CreateXlibWindowSystem();
} // namespace sys
