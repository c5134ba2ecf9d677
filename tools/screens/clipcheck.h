// Pictures and texts that their windows cut off, found in a shown window tree.
#pragma once
#include <string>
#include <vector>

class TWindow;

// The shown pictures and texts below window (itself included) that do not show whole: a bitmap
// smaller than its picture (or inside a smaller button), a window placed beyond its picture, a
// text whose laid-out lines leave its window, and any of them reaching out of a window around
// it or off the screen. Each as "kind name: why".
std::vector<std::string> FindClipped(TWindow* window);
