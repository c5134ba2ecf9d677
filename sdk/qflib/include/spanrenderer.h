// The sink of the glyph rasteriser: horizontal spans at quarter-pixel resolution.
#pragma once
#include <cstdint>

class TSpanRenderer {
public:
    virtual ~TSpanRenderer() = default;
    // Draws the quarter positions x1..x2 (inclusive) of quarter row y.
    virtual void DrawSpan(int x1, int x2, int y) = 0;
    // Colour of the following spans (ARGB).
    virtual void SetColour(uint32_t argb) = 0;
    // The renderer's colour for the four components (each taken as one byte).
    virtual uint32_t MakeColour(int r, int g, int b, int a) = 0;

    // A four-quarter-wide column from yTop to yBottom inclusive (the text cursor).
    void DrawColumn(int x, int yTop, int yBottom);
};
