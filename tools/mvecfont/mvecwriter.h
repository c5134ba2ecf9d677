// Writes glyph outlines in the engine's vector-font file format.
#pragma once
#include "mvecformat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mvec {

using namespace mvecformat;
constexpr int kMaxShapes = kShapeLimit - 1;  // shape numbers 1..9 are drawn

struct Point {
    double x = 0, y = 0;  // font units, y downward from the font's top line
};

// One closed contour: a start point, then segments. A segment with hasControl is a quadratic curve.
struct Segment {
    bool hasControl = false;
    Point control;
    Point end;
};
struct Contour {
    Point start;
    std::vector<Segment> segments;
};

// Contours drawn with one fill: parity inside the shape makes holes.
struct Shape {
    std::vector<Contour> contours;
};

struct Glyph {
    uint32_t code = 0;
    double advance = 0;        // font units
    std::vector<Shape> shapes;
};

struct Font {
    int fullHeight = 0;  // font units
    int emHeight = 0;
    int lineHeight = 0;
    std::vector<Glyph> glyphs;  // ascending codes
    // Where the line came from in the source font's units (y upward): not written to the file.
    double sourceTop = 0, sourceBottom = 0;
    int sourceUnitsPerEm = 0;
};

// The number of edges the rasteriser makes of the glyph (a curve gives three).
int CountEdges(const Glyph& glyph);

// The whole file: the "MVC1" header with the code table, then the glyph block.
// Fails (with a message) when a glyph's commands do not fit the format.
bool WriteFont(const Font& font, std::vector<uint8_t>& out, std::string& error);

} // namespace mvec
