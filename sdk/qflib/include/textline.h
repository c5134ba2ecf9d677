// Laid-out text: UTF-8 with a small markup language (line breaks, bold, italic, underline,
// font size, colour and face, outline, alignment, links, a cursor marker), split into lines
// and runs of one style, word-wrapped, aligned and drawn with the vector fonts. Text
// coordinates inside a line are quarter pixels.
#pragma once
#include <string>
#include "displayhandler.h"
#include "rect.h"
#include "tstring.h"
#include "utf8.h"

#include <cstdint>
#include <memory>
#include <vector>

class TVectorFont;

// Where a text line draws: the platform's span renderer, or a recorder in tests.
class TTextPainter {
public:
    virtual ~TTextPainter() = default;
    // False when nothing can be drawn now; otherwise the following drawing is relative to the
    // origin (pixels), widened by shift quarter pixels at each end of every span.
    virtual bool Begin(float originX, float originY, int shift) = 0;
    // The colour of the following drawing (components 0..1).
    virtual void SetColour(const TColor& colour) = 0;
    // One glyph with its top-left corner at (x, y) quarter pixels.
    virtual void DrawGlyph(const TVectorFont* font, uint32_t code, int x, int y, float scale, bool italic,
                           bool edgesOnly) = 0;
    // The cursor bar: a column four quarter pixels wide.
    virtual void DrawColumn(int x, int yTop, int yBottom) = 0;
    // The quarter positions x1..x2 of quarter row y (underlines).
    virtual void DrawSpan(int x1, int x2, int y) = 0;
    // Draws what is waiting.
    virtual void Flush() = 0;
};

class TTextLine {
public:
    // Horizontal (neither: left) and vertical (neither: top) alignment flags.
    static constexpr int kHAlignCenter = 1;
    static constexpr int kHAlignRight = 2;
    static constexpr int kVAlignCenter = 4;
    static constexpr int kVAlignBottom = 8;

    static constexpr int kMaxStyles = 32;       // nested font tags (style 0 is the base style)
    static constexpr int kMaxAlignments = 32;   // nested alignment tags (entry 0 is "none")
    static constexpr int kMaxTagChars = 128;    // characters of a tag that are interpreted
    static constexpr int kNoAlignment = -1;
    static constexpr int kNoLink = -1;
    static constexpr int kNoCursor = -1;
    static constexpr const char* kFontsFolder = "fonts\\";  // font faces resolve only here

    struct TStyle {
        TString face;
        int size = 0;
        TColor colour;
    };

    // What the markup changed so far; reset at every layout.
    struct TLayoutState {
        TStyle styles[kMaxStyles];
        int styleIndex = 0;  // counts on beyond the last style without pushing
        bool bold = false, italic = false, underline = false;
        int alignments[kMaxAlignments] = {kNoAlignment};
        int alignmentIndex = 0;  // counts on beyond the last entry without pushing
        int linkId = kNoLink;
        bool outline = false;
        TColor outlineColour;

        const TStyle& Style() const { return styles[styleIndex < kMaxStyles ? styleIndex : kMaxStyles - 1]; }
        int Alignment() const { return alignments[alignmentIndex < kMaxAlignments ? alignmentIndex : kMaxAlignments - 1]; }
    };

    // One style over a byte range [first, end) of the text.
    struct TRun {
        TVectorFont* font = nullptr;
        float scale = 0.0f;  // 4 x size / the larger of the font's em and full heights
        int size = 0;        // 0 when the run shows nothing
        int runHeight = 0;   // quarter pixels: font line height x scale
        TColor colour;
        bool bold = false, italic = false, underline = false, cursor = false;
        int first = 0, end = 0;
        int startX = 0, endX = 0;  // pixels from the line's start
        float leadIn = 0.0f;       // quarter pixels before its text: an italic run after an upright one
        int linkId = kNoLink;
        bool outline = false;
        TColor outlineColour;
    };

    struct TLine {
        int height = 0;     // largest visible run size plus a br tag's pad
        int runHeight = 0;  // quarter pixels: the largest run height
        int xOffset = 0;    // pixels
        float xOffsetFactor = 0.0f;
        std::vector<TRun> runs;
    };

    // A new line of text laid out into width x height pixels; the first one of the program
    // also makes the platform's span renderer and calibrates it.
    static TTextLine* Create(const TString& text, int width, int height, int flags, const TString& fontName,
                             int fontSize, const TColor& colour);
    virtual ~TTextLine();
    TTextLine(const TTextLine&) = delete;
    TTextLine& operator=(const TTextLine&) = delete;

    // Stores a different text and lays out again.
    void SetText(const TString& text);
    // Stores a different base colour and lays out again.
    void SetColour(const TColor& colour);
    // Literal text (typed, pasted or downloaded) shows its markup as characters.
    void SetLiteral(bool literal);
    // The edit cursor before the byte index of a literal text (kNoCursor: none).
    void SetCursor(int byteIndex);
    // Draws into the screen rectangle through the platform's span renderer (inside Begin2d).
    // The spans of the glyphs are recorded, and a later draw of the same text at the same scale
    // into a box of the same height replays them wherever the box lies.
    void Draw(const TRect& rect, float scale, int extraLineSpacing);
    // Off, every draw rasterises its glyphs again (the reference a replay must equal).
    static void EnableRecording(bool on);
    // Draws so far that rasterised their glyphs rather than replaying a recording.
    int GetRasterisedDraws() const { return mRasterisedDraws; }
    // Draws through the given painter.
    void DrawWith(TTextPainter& painter, const TRect& rect, float scale, int extraLineSpacing) const;

    const TString& GetText() const { return mText; }
    bool IsLiteral() const { return mLiteral; }
    int GetCursor() const { return mCursor; }
    const TColor& GetColour() const { return mColour; }
    const std::vector<std::shared_ptr<TLine>>& GetLines() const { return mLines; }
    int GetFirstLine() const { return mFirstLine; }
    void SetFirstLine(int line) { mFirstLine = line < 0 ? 0 : line; }
    int GetTopOffset() const { return mTopOffset; }
    float GetOffsetFactor() const { return mOffsetFactor; }
    int GetLeftExtent() const { return mLeftExtent; }
    int GetRightExtent() const { return mRightExtent; }
    int GetContentHeight() const { return mContentHeight; }
    int GetFlags() const { return mFlags; }

    // Recordings kept per line: the pop-ups share one line, a handful of texts at a time.
    static constexpr size_t kMaxRecordings = 8;

private:
    struct TDrawing;  // what a drawing of the text depends on besides the text and where it lies
    struct TRecording;

    TTextLine(const TString& text, int width, int height, int flags, const TString& fontName, int fontSize,
              const TColor& colour);
    // The recording of the current text drawn so (moved to the front), or null.
    TRecording* FindRecording(const TDrawing& drawing);
    void Layout();
    void DrawRun(TTextPainter& painter, const TLine& line, const TRun& run, float& pen, const TRect& rect, float y,
                 float scale) const;

    TString mText;
    TLayoutState mState;
    int mLeftExtent = 0;
    int mTopOffset = 0;
    int mRightExtent = 0;
    int mContentHeight = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::shared_ptr<TLine>> mLines;
    TString mFontName;
    int mFontSize = 0;
    TColor mColour;
    int mFirstLine = 0;
    float mOffsetFactor = 0.0f;
    int mFlags = 0;
    bool mLiteral = false;
    int mCursor = kNoCursor;
    std::vector<std::unique_ptr<TRecording>> mRecordings;  // the most recently drawn first
    int mRasterisedDraws = 0;
};

// Deletes the line (null is ignored).
void DeleteTextLine(TTextLine* line);
