// Vector fonts: one .mvec file in memory, mapping character codes to glyph programs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TSpanRenderer;

class TVectorFont {
public:
    // Takes the whole file. A header that does not fit the file leaves a font without glyphs.
    explicit TVectorFont(std::vector<uint8_t> data);
    virtual ~TVectorFont();

    // Glyph index of a character code, or -1 when the font has no glyph for it.
    int GetGlyphIndex(uint32_t code) const;
    // Block metrics in font units.
    int GetFullHeight() const;
    int GetEmHeight() const;
    int GetLineHeight() const;

    // One glyph's data, checked against the file: null when the glyph lies outside it.
    struct TGlyphView {
        int advance = 0;          // font units
        int height = 0;           // rows of font units below the glyph's top
        const uint8_t* commands = nullptr;
        size_t commandLength = 0; // cut to the file's end
    };
    bool GetGlyph(uint32_t code, TGlyphView& glyph) const;

    // What is wrong with the file, as a phrase for the log: metrics or a glyph outside the file,
    // or a glyph program cut by its end (a damaged or cut file); "" when every glyph fits.
    std::string GetProblem() const;

private:
    int GlyphCount() const;
    uint16_t BlockWord(size_t offset) const;

    bool mHasTable = false;
    int mCodeCount = 0;
    std::vector<uint32_t> mCodes;  // empty without the header
    size_t mBlock = 0;             // offset of the glyph block in mData
    std::vector<uint8_t> mData;
};

// Width of a character in the scale's unit: 0 for a line feed, 96 x scale without a glyph.
float GetGlyphAdvance(const TVectorFont* font, uint32_t code, float scale);

// Draws a glyph with its top-left corner at (x, y) in the renderer's quarter pixels.
// The platform's display scale applies (the game embedded in a page).
void DrawGlyph(TSpanRenderer* renderer, const TVectorFont* font, uint32_t code, int x, int y, float scaleX,
               float scaleY, bool italic, bool edgesOnly);

// DrawGlyph with the display scale given (1 when the game is not embedded).
void DrawGlyphScaled(TSpanRenderer* renderer, const TVectorFont* font, uint32_t code, int x, int y, float scaleX,
                     float scaleY, bool italic, bool edgesOnly, float displayScale);
