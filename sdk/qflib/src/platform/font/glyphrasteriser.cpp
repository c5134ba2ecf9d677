// Turns a glyph program into spans: an active-edge scanline fill at quarter-pixel resolution,
// with a parity state per shape and the colour of the highest shape that is inside.
#include "vectorfont.h"

#include "bytereader.h"
#include "mvecformat.h"
#include "platform/display/displayenv.h"
#include "spanrenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace mvecformat;

constexpr int kMaxShapes = kShapeLimit;
constexpr int kColourSlots = 256;    // entry 0 is "no colour"
constexpr int kMaxColours = 255;     // further colour definitions are ignored
// Taken off an edge's lower end when that end lies exactly on a row boundary.
constexpr float kRowBoundaryNudge = 0.001f;
constexpr int kItalicRowsPerStep = 3;
constexpr float kMaxScale = 64.0f;   // 511 font units at this scale is the tallest glyph drawn

// One straight piece of outline. AddEdge fills in the end points, shape and colour; x and slope
// stay 0 until FillRows reaches the edge's first row. From then on x is the crossing at the top of
// the current row, glyph position included, and slope is the change of x per row.
struct TEdge {
    float x0, y0, x1, y1;  // scaled; y0 <= y1
    float x = 0, slope = 0;
    int shape = 0;
    int colour = 0;
    int next = -1;         // bucket chain
};

// Scratch kept between glyphs: the edge pool and the row buckets.
struct TScratch {
    TEdge edges[kMaxEdges];
    int edgeCount = 0;
    std::vector<int> buckets;
    std::vector<int> active;
};

// One per thread, so threads drawing glyphs at the same time do not share it. The contents hold
// for one glyph: DrawGlyphScaled resets the edge count and the buckets before building. Buckets
// and the active list store indices into the edge pool, with -1 ending a bucket chain.
thread_local TScratch gScratch;

struct TPoint {
    float x, y;
};

// Runs a glyph's commands once, leaving the edges in gScratch and the colour table in itself. The
// builder must therefore outlive FillRows, which reads both.
class TGlyphBuilder {
public:
    TGlyphBuilder(TSpanRenderer* renderer, int rows, float scaleX, float scaleY, int glyphX, int glyphY,
                  bool edgesOnly)
        : mRenderer(renderer), mRows(rows), mScaleX(scaleX), mScaleY(scaleY), mGlyphX(glyphX), mGlyphY(glyphY),
          mEdgesOnly(edgesOnly)
    {
        // A fill number may name an entry that no command defined; it then reads as 0.
        std::fill(std::begin(mColours), std::end(mColours), 0u);
    }

    void Run(const uint8_t* commands, size_t length)
    {
        size_t at = 0;
        TPoint pen{0, 0};
        // Reads two little-endian 16-bit values and drops their low kFixedShift bits. The operand
        // check in the loop runs before any read through here.
        auto point = [&](size_t offset) {
            return TPoint{static_cast<float>(ReadU16LE(commands + offset) >> kFixedShift),
                          static_cast<float>(ReadU16LE(commands + offset + 2) >> kFixedShift)};
        };
        while (at < length) {
            const uint8_t opcode = commands[at];
            const size_t size = OperandSize(opcode);
            if (size == 0 || at + size > length)
                return;  // an unknown opcode or cut operands end the program
            switch (opcode) {
            case kNewShape:
                ++mShape;
                // Fill numbers restart with each shape: if two colours exist already, fill 1 of
                // the new shape means entry 3, the first colour defined after this point.
                mColourBase = mColourCount;
                mLeftFill = mRightFill = 0;
                break;
            case kLeftFill: mLeftFill = commands[at + 1]; break;
            case kRightFill: mRightFill = commands[at + 1]; break;
            case kMoveTo: pen = point(at + 1); break;
            case kLineTo: {
                const TPoint to = point(at + 1);
                AddEdge(pen, to);
                pen = to;
                break;
            }
            case kCurveTo: {
                const TPoint control = point(at + 1);
                const TPoint to = point(at + 5);
                TPoint from = pen;
                // Flattens a quadratic curve into three chords. With pen 0, control 30 and end 0
                // on one axis, the steps give about 13.3, 13.3 and 0.
                for (int step = 1; step <= 3; ++step) {
                    const float t = static_cast<float>(step) / 3.0f;
                    const TPoint p{pen.x + 2 * t * (control.x - pen.x) + t * t * (to.x - 2 * control.x + pen.x),
                                   pen.y + 2 * t * (control.y - pen.y) + t * t * (to.y - 2 * control.y + pen.y)};
                    AddEdge(from, p);
                    from = p;
                }
                // Continues from the exact end point, not from the computed one, so rounding does
                // not carry into the next command.
                pen = to;
                break;
            }
            case kDefineColour:
                // The count is raised before storing, which keeps entry 0 free for "no colour".
                if (mColourCount < kMaxColours)
                    mColours[++mColourCount] = mRenderer->MakeColour(commands[at + 1], commands[at + 2],
                                                                      commands[at + 3], 255);
                break;
            }
            at += size;
        }
    }

    const uint32_t* Colours() const { return mColours; }

private:
    static size_t OperandSize(uint8_t opcode)
    {
        switch (opcode) {
        case kNewShape: return 1;
        case kLeftFill:
        case kRightFill: return 2;
        case kMoveTo:
        case kLineTo: return 5;
        case kCurveTo: return 9;
        case kDefineColour: return 4;
        default: return 0;
        }
    }

    // Fill numbers count from the shape's colour base; one past the table is no colour.
    int FillColour(int fill) const
    {
        if (fill == 0)
            return 0;
        const int colour = mColourBase + fill;
        return colour < kColourSlots ? colour : 0;
    }

    // Scales an edge, picks its colour, turns it to run downwards and links it into the bucket of
    // its first row.
    void AddEdge(TPoint from, TPoint to)
    {
        float x0 = from.x * mScaleX, y0 = from.y * mScaleY;
        float x1 = to.x * mScaleX, y1 = to.y * mScaleY;
        // An edge that stays within one row, such as y 3.2 to 3.9, crosses no row top, so the fill
        // has no use for it.
        if (static_cast<int>(y0) == static_cast<int>(y1)) {
            if (mEdgesOnly)
                DrawFlatEdge(x0, y0, x1);
            return;
        }
        // Edges beyond either limit are dropped. The shape test also keeps the index into
        // FillRows' inside array within range.
        if (mShape >= kMaxShapes || gScratch.edgeCount >= kMaxEdges)
            return;
        const bool upward = y1 < y0;
        // The direction decides which fill is preferred; when that side has none, the other side's
        // colour is used. This has to come before the swap below, which loses the direction.
        int colour = upward ? FillColour(mRightFill) : FillColour(mLeftFill);
        if (colour == 0)
            colour = upward ? FillColour(mLeftFill) : FillColour(mRightFill);
        if (upward) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // An edge from 2.0 to 5.0 ends at 4.999, so FillRows retires it at row 5.
        if (y1 == std::floor(y1))
            y1 -= kRowBoundaryNudge;  // an edge ending on a boundary does not cover that row
        const int row = static_cast<int>(y0);
        if (row < 0 || row >= mRows)
            return;
        TEdge& edge = gScratch.edges[gScratch.edgeCount];
        // The new edge becomes the head of its row's chain. Chain order does not matter, since
        // FillRows inserts by x.
        edge = {x0, y0, x1, y1, 0, 0, mShape, colour, gScratch.buckets[static_cast<size_t>(row)]};
        gScratch.buckets[static_cast<size_t>(row)] = gScratch.edgeCount++;
    }

    // Edges-only mode draws an edge within one row as two one-row spans.
    void DrawFlatEdge(float x0, float y0, float x1)
    {
        const int a = static_cast<int>(x0 + static_cast<float>(mGlyphX));
        const int b = static_cast<int>(x1 + static_cast<float>(mGlyphX));
        const int row = static_cast<int>(y0) + mGlyphY;
        // The ends may come in either order, from the outline's direction or from a negative
        // scaleX.
        const int left = std::min(a, b), right = std::max(a, b);
        mRenderer->DrawSpan(left, right, row);
        mRenderer->DrawSpan(left, right, x1 >= x0 ? row + 1 : row - 1);
    }

    TSpanRenderer* mRenderer;
    int mRows;
    float mScaleX, mScaleY;
    int mGlyphX, mGlyphY;
    bool mEdgesOnly;
    int mShape = 0;
    int mColourBase = 0;
    int mColourCount = 0;
    int mLeftFill = 0, mRightFill = 0;
    uint32_t mColours[kColourSlots];
};

// Walks the rows from top to bottom with a list of the edges that cross them. At each crossing it
// settles the colour of the stretch to its left, and joins neighbouring stretches of equal colour
// into one span.
void FillRows(TSpanRenderer* renderer, const uint32_t* colours, int rows, int glyphX, int glyphY, bool italic)
{
    std::vector<int>& active = gScratch.active;
    active.clear();
    uint32_t rendererColour = 0;
    // rendererColour mirrors what the renderer was last given, so SetColour is called only when
    // the colour changes.
    renderer->SetColour(0);
    int slant = 0;
    for (int row = 0; row < rows; ++row) {
        const float rowTop = static_cast<float>(row);
        // Retire finished edges, advance the rest, keep them in x order.
        size_t kept = 0;
        for (int index : active) {
            TEdge& edge = gScratch.edges[index];
            if (edge.y1 < rowTop)
                continue;
            edge.x += edge.slope;
            active[kept++] = index;
        }
        active.resize(kept);
        // Edges that crossed since the last row are put back in order; an insertion sort is cheap
        // because the list is nearly sorted.
        for (size_t i = 1; i < active.size(); ++i)
            for (size_t j = i; j > 0 && gScratch.edges[active[j]].x < gScratch.edges[active[j - 1]].x; --j)
                std::swap(active[j], active[j - 1]);
        for (int index = gScratch.buckets[static_cast<size_t>(row)]; index >= 0; index = gScratch.edges[index].next) {
            TEdge& edge = gScratch.edges[index];
            edge.slope = (edge.x1 - edge.x0) / (edge.y1 - edge.y0);
            // Takes x back to the row top even when the edge starts below it. With x0 10, y0 2.5
            // and slope 2, row 2 stores 9; the scan skips the edge there, and the next row adds
            // the slope to reach 11, the true crossing at 3.
            edge.x = (rowTop - edge.y0) * edge.slope + edge.x0 + static_cast<float>(glyphX);
            auto at = std::upper_bound(active.begin(), active.end(), edge.x,
                                       [](float x, int other) { return x < gScratch.edges[other].x; });
            active.insert(at, index);
        }

        // Holds for each shape the colour index it is inside of at this point of the row, or 0
        // when outside.
        int inside[kMaxShapes] = {};
        int spanStart = 0, previousX = 0;
        bool started = false;
        auto flush = [&](int end) {
            if (end > spanStart)
                renderer->DrawSpan(spanStart + slant, end + slant, row + glyphY);
        };
        for (int index : active) {
            const TEdge& edge = gScratch.edges[index];
            if (edge.y0 > rowTop)
                continue;
            // This is the colour between the previous crossing and this one, because the edge
            // itself is applied only at the end of the loop body.
            int colour = 0;
            for (int shape = kMaxShapes - 1; shape >= 0; --shape)
                if (inside[shape] != 0) {
                    colour = inside[shape];
                    break;
                }
            const int x = static_cast<int>(edge.x);
            if (!started) {
                spanStart = previousX = x;
                started = true;
            }
            // The stretch before this edge was empty, so the open span ends at the previous
            // crossing and a new one starts here.
            if (colour == 0) {
                flush(previousX);
                spanStart = x;
            } else if (colours[colour] != rendererColour) {
                // Say shape 1 spans 10 to 40 and shape 2, in another colour, spans 20 to 30. At
                // crossing 30 this draws 10 to 20 in the first colour, at 40 it draws 20 to 30 in
                // the second, and the flush after the loop draws 30 to 40.
                flush(previousX);
                spanStart = previousX;
                rendererColour = colours[colour];
                renderer->SetColour(rendererColour);
            }
            // Meeting the same colour again leaves the shape; a different colour replaces the
            // current one without leaving.
            inside[edge.shape] = inside[edge.shape] == edge.colour ? 0 : edge.colour;
            previousX = x;
        }
        if (started)
            flush(previousX);
        // Rows 0 to 2 are unshifted, rows 3 to 5 move one position left, and so on downwards.
        if (italic && (row + 1) % kItalicRowsPerStep == 0)
            --slant;
    }
}

} // namespace

// Builds the edges of one glyph and fills them. In edges-only mode the flat edges are drawn while
// the commands run, and FillRows is skipped.
void DrawGlyphScaled(TSpanRenderer* renderer, const TVectorFont* font, uint32_t code, int x, int y, float scaleX,
                     float scaleY, bool italic, bool edgesOnly, float displayScale)
{
    TVectorFont::TGlyphView glyph;
    if (!renderer || !font || !font->GetGlyph(code, glyph))
        return;
    if (!std::isfinite(displayScale) || displayScale <= 0.0f)
        displayScale = 1.0f;
    if (displayScale != 1.0f) {
        x = static_cast<int>(static_cast<float>(x) * displayScale);
        y = static_cast<int>(static_cast<float>(y) * displayScale);
        scaleX *= displayScale;
        scaleY *= displayScale;
    }
    // Written as negated ranges so that NaN is refused too. A negative scaleX passes and mirrors
    // the glyph; scaleY has to be positive.
    if (!(scaleY > 0.0f && scaleY <= kMaxScale) || !(std::fabs(scaleX) <= kMaxScale))
        return;
    // Rounds the scaled height and adds a row for points on the bottom line: height 10 at scale
    // 1.3 gives 14 rows.
    const int rows = static_cast<int>(static_cast<float>(glyph.height) * scaleY + 0.5f) + 1;
    gScratch.edgeCount = 0;
    // The buckets only grow, so just the rows this glyph uses are reset.
    if (gScratch.buckets.size() < static_cast<size_t>(rows))
        gScratch.buckets.resize(static_cast<size_t>(rows));
    std::fill(gScratch.buckets.begin(), gScratch.buckets.begin() + rows, -1);

    TGlyphBuilder builder(renderer, rows, scaleX, scaleY, x, y, edgesOnly);
    builder.Run(glyph.commands, glyph.commandLength);
    if (!edgesOnly)
        FillRows(renderer, builder.Colours(), rows, x, y, italic);
}

void DrawGlyph(TSpanRenderer* renderer, const TVectorFont* font, uint32_t code, int x, int y, float scaleX,
               float scaleY, bool italic, bool edgesOnly)
{
    DrawGlyphScaled(renderer, font, code, x, y, scaleX, scaleY, italic, edgesOnly,
                    DisplayEnvironment().GetDisplayScale());
}
