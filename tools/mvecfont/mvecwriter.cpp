/*
 * Turns a converted font into the bytes of the engine's file, built front to back in one vector.
 * The header and code table come first, then a block whose metrics and offset table are reserved
 * as zeros and filled in place while the glyph records are appended behind them. Each record is a
 * short header followed by a command stream that replays the glyph's shapes, contours and
 * segments. Coordinates pass through one rounding and clamping step, so values outside the
 * format's range are cut to its ends instead of wrapping.
 */
#include "mvecwriter.h"

#include <algorithm>
#include <cmath>

namespace mvec {
namespace {

constexpr size_t kGlyphBlockHeader = kGlyphTableOffset;

void Put16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

// Overwrites four bytes that must already exist; the vector is not grown here.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

// A whole font unit in the 9.7 fixed-point field.
unsigned Fixed(double units)
{
    // Rounds before clamping: 100.6 becomes 101, while -3 becomes 0, so a point left of the origin
    // moves onto it.
    const int whole = std::clamp(static_cast<int>(std::lround(units)), 0, kMaxUnit);
    return static_cast<unsigned>(whole) << kFixedShift;
}

void PutPoint(std::vector<uint8_t>& out, const Point& p)
{
    Put16(out, Fixed(p.x));
    Put16(out, Fixed(p.y));
}

std::vector<uint8_t> GlyphCommands(const Glyph& glyph)
{
    std::vector<uint8_t> commands;
    for (const Shape& shape : glyph.shapes) {
        // Each shape brings its own colour; both sides fill with it, so every edge toggles it.
        commands.push_back(kNewShape);
        commands.insert(commands.end(), {kDefineColour, 0, 0, 0});
        commands.insert(commands.end(), {kLeftFill, 1, kRightFill, 1});
        for (const Contour& contour : shape.contours) {
            commands.push_back(kMoveTo);
            PutPoint(commands, contour.start);
            for (const Segment& segment : contour.segments) {
                // A curve stores its control point before its end point; a line stores just the
                // end. The start is implied by the previous command.
                if (segment.hasControl) {
                    commands.push_back(kCurveTo);
                    PutPoint(commands, segment.control);
                } else {
                    commands.push_back(kLineTo);
                }
                PutPoint(commands, segment.end);
            }
        }
    }
    return commands;
}

// Finds the lowest point of the glyph. Control points count too: a quadratic never leaves the
// triangle of its three points, so the result may be generous but does not cut a curve. A bottom
// of 20.3 gives 21 + 1 = 22 rows, and a glyph without contours gives 1.
int GlyphRows(const Glyph& glyph)
{
    double bottom = 0;
    for (const Shape& shape : glyph.shapes)
        for (const Contour& contour : shape.contours) {
            bottom = std::max(bottom, contour.start.y);
            for (const Segment& segment : contour.segments) {
                bottom = std::max(bottom, segment.end.y);
                if (segment.hasControl)
                    bottom = std::max(bottom, segment.control.y);
            }
        }
    return std::clamp(static_cast<int>(std::ceil(bottom)) + 1, 0, kMaxUnit);
}

} // namespace

int CountEdges(const Glyph& glyph)
{
    int edges = 0;
    for (const Shape& shape : glyph.shapes)
        for (const Contour& contour : shape.contours)
            for (const Segment& segment : contour.segments)
                edges += segment.hasControl ? 3 : 1;
    return edges;
}

// On failure the vector keeps the bytes written so far, so the caller must not use it.
bool WriteFont(const Font& font, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    out.insert(out.end(), {'M', 'V', 'C', '1'});
    Put32(out, static_cast<uint32_t>(font.glyphs.size()));
    for (const Glyph& glyph : font.glyphs)
        Put32(out, glyph.code);

    // Glyph offsets count from here, not from the start of the file. With two glyphs the block
    // begins at 4 + 4 + 8 = 16.
    const size_t block = out.size();
    out.resize(block + kGlyphBlockHeader + 4 * font.glyphs.size(), 0);
    auto setMetric = [&](size_t offset, int units) {
        const unsigned value = Fixed(units);
        out[block + offset] = static_cast<uint8_t>(value & 0xFF);
        out[block + offset + 1] = static_cast<uint8_t>(value >> 8);
    };
    setMetric(2, font.fullHeight);
    setMetric(6, font.emHeight);
    setMetric(8, font.lineHeight);

    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const Glyph& glyph = font.glyphs[i];
        if (glyph.shapes.size() > static_cast<size_t>(kMaxShapes)) {
            error = "glyph " + std::to_string(glyph.code) + " has more than 9 shapes";
            return false;
        }
        const std::vector<uint8_t> commands = GlyphCommands(glyph);
        // The length is stored in two bytes, so it is checked before anything of this glyph is
        // written.
        if (commands.size() > static_cast<size_t>(kMaxCommandBytes)) {
            error = "glyph " + std::to_string(glyph.code) + " has too many commands";
            return false;
        }
        // Must come before the record is appended, while the vector's size is still the position
        // where the record starts.
        Set32(out, block + kGlyphBlockHeader + 4 * i, static_cast<uint32_t>(out.size() - block));
        out.push_back(static_cast<uint8_t>(commands.size() >> 8));  // the one big-endian field
        out.push_back(static_cast<uint8_t>(commands.size() & 0xFF));
        Put16(out, Fixed(std::max(0.0, glyph.advance - kAdvanceBias)));
        // The row count is already a clamped whole number, so it needs the shift alone.
        Put16(out, static_cast<unsigned>(GlyphRows(glyph)) << kFixedShift);
        out.insert(out.end(), commands.begin(), commands.end());
    }
    return true;
}

} // namespace mvec
