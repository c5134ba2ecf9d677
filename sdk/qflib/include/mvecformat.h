// The vector-font file format, shared by the font reader and the converter that writes it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mvecformat {

// Glyph program opcodes; any other byte ends the program.
enum Opcode : uint8_t {
    kNewShape = 1,      // next shape; its colour base is the number of colours defined so far
    kLeftFill = 2,      // n: fill colour on the left side (0 none), relative to the colour base
    kRightFill = 3,     // n: the same for the right side
    kMoveTo = 4,        // x y
    kLineTo = 5,        // x y
    kCurveTo = 6,       // cx cy x y: quadratic curve
    kDefineColour = 7,  // r g b: the next colour number
};

constexpr char kHeaderTag[4] = {'M', 'V', 'C', '1'};
constexpr size_t kHeaderSize = 8;          // tag and code count, then the code table
constexpr size_t kGlyphTableOffset = 14;   // glyph offsets inside the glyph block
constexpr size_t kGlyphHeaderSize = 6;     // command length (big-endian), advance, height
constexpr int kFixedShift = 7;             // coordinates are whole font units in 9.7 fixed point
constexpr int kMaxUnit = 511;
constexpr int kAdvanceBias = 24;           // font units added to every stored advance
constexpr int kMaxEdges = 512;             // the rasteriser ignores further edges of a glyph
constexpr int kShapeLimit = 10;            // edges of shapes numbered this or more are ignored
constexpr int kMaxCommandBytes = 32767;

} // namespace mvecformat
