// Reads glyph outlines from an outline font file (through FreeType) and groups each outer
// contour with its holes.
#pragma once
#include "mvecwriter.h"

#include <string>
#include <vector>

namespace mvec {

struct ConvertOptions {
    int targetHeight = 500;  // font units from the highest to the lowest point of the character set
};

// Converts every code of codes that the font has. Fails with a message when the file cannot be read.
bool ConvertFont(const std::string& path, const std::vector<uint32_t>& codes, const ConvertOptions& options,
                 Font& font, std::vector<std::string>& warnings, std::string& error);

// Codes our texts use: printable ASCII without the blank, Latin-1 letters and signs, and
// a few typographic marks.
std::vector<uint32_t> DefaultCharacterSet();

} // namespace mvec
