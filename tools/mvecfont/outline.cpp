/*
 * Reads an outline font through FreeType and rebuilds its glyphs as shapes of lines and quadratic
 * curves, scaled to the requested line height with y downward. It works in two passes, because the
 * scale depends on the extent of the ASCII glyphs: the first collects raw contours in font units,
 * the second groups, transforms and closes them. FreeType's callbacks fill a collector, which
 * keeps beside each contour a rough polygon used to measure area and containment. Those two decide
 * which contours are outer and which hole belongs to which outer, so that each group can be filled
 * by parity.
 */
#include "outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <memory>

namespace mvec {
namespace {

// Outlines as FreeType gives them, in font units with y upward.
struct RawContour {
    Contour contour;
    // Begins with the start point; a curve adds its midpoint and its end, a line just its end.
    std::vector<Point> polygon;  // flattened, for areas and containment
    double area = 0;
};

struct Collector {
    std::vector<RawContour> contours;
    // End of the latest segment, and so the start of the next one.
    Point pen;
};

Point ToPoint(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

Point Lerp(const Point& a, const Point& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Needs a contour opened by MoveTo, since it extends the last one in the list.
void AddSegment(Collector& c, const Segment& segment)
{
    RawContour& raw = c.contours.back();
    if (segment.hasControl) {
        // The curve's point at half way, which must be computed before the pen moves on. From
        // (0,0) with control (2,4) to (4,0), the halves are (1,2) and (3,2), giving (2,2).
        raw.polygon.push_back(Lerp(Lerp(c.pen, segment.control, 0.5), Lerp(segment.control, segment.end, 0.5), 0.5));
    }
    raw.polygon.push_back(segment.end);
    raw.contour.segments.push_back(segment);
    c.pen = segment.end;
}

// Starts a new contour. Like the other callbacks it returns 0, as any other value would make
// FreeType stop the decomposition.
int MoveTo(const FT_Vector* to, void* user)
{
    auto& c = *static_cast<Collector*>(user);
    c.contours.emplace_back();
    c.pen = ToPoint(to);
    c.contours.back().contour.start = c.pen;
    c.contours.back().polygon.push_back(c.pen);
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto& c = *static_cast<Collector*>(user);
    AddSegment(c, {false, {}, ToPoint(to)});
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto& c = *static_cast<Collector*>(user);
    AddSegment(c, {true, ToPoint(control), ToPoint(to)});
    return 0;
}

// A cubic becomes two quadratics, one for each half.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& c = *static_cast<Collector*>(user);
    const Point p0 = c.pen, p1 = ToPoint(c1), p2 = ToPoint(c2), p3 = ToPoint(to);
    // Repeated halving splits the cubic at its middle: p0, a, ab, mid form the first half and mid,
    // bd, d, p3 the second.
    const Point a = Lerp(p0, p1, 0.5), b = Lerp(p1, p2, 0.5), d = Lerp(p2, p3, 0.5);
    const Point ab = Lerp(a, b, 0.5), bd = Lerp(b, d, 0.5), mid = Lerp(ab, bd, 0.5);
    auto quadControl = [](Point q0, Point q1, Point q2, Point q3) {
        // Averages the two controls suggested by the ends, (3*q1 - q0) / 2 and (3*q2 - q3) / 2. It
        // is exact when the cubic is really a quadratic: 0, 2, 4, 6 gives (18 - 6) / 4 = 3.
        return Point{(3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4};
    };
    AddSegment(c, {true, quadControl(p0, a, ab, mid), mid});
    AddSegment(c, {true, quadControl(mid, bd, d, p3), p3});
    return 0;
}

// Shoelace sum: positive for a counterclockwise polygon with y upward, negative for a clockwise
// one. The index wraps, so the polygon need not repeat its first point.
double SignedArea(const std::vector<Point>& polygon)
{
    double area = 0;
    for (size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// Casts a ray to the right and flips the answer at each edge it crosses.
bool Contains(const std::vector<Point>& polygon, const Point& p)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // The first test also rules out horizontal edges, so the division never meets a zero.
        // Comparing with > on both ends counts a vertex shared by two edges once when the ray
        // passes through it.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Outer contours turn one way, holes the other; the largest contour is always outer.
std::vector<std::vector<size_t>> GroupContours(std::vector<RawContour>& contours)
{
    std::vector<size_t> order(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
        contours[i].area = SignedArea(contours[i].polygon);
        order[i] = i;
    }
    // Largest first, so an outer contour is registered before the smaller holes inside it are
    // looked up.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return std::fabs(contours[a].area) > std::fabs(contours[b].area); });
    std::vector<std::vector<size_t>> groups;
    if (order.empty())
        return groups;
    // The direction is taken from the font itself, since outline formats differ in which way their
    // outer contours turn.
    const bool outerPositive = contours[order[0]].area > 0;
    std::vector<size_t> outers;
    std::vector<int> groupOf(contours.size(), -1);
    for (size_t index : order) {
        const RawContour& raw = contours[index];
        const bool isOuter = (raw.area > 0) == outerPositive;
        int best = -1;
        if (!isOuter) {
            // The smallest outer contour around the hole owns it.
            for (auto it = outers.rbegin(); it != outers.rend(); ++it)
                if (Contains(contours[*it].polygon, raw.contour.start)) {
                    best = groupOf[*it];
                    break;
                }
        }
        // Reached by outer contours and by holes that no outer surrounds. Such a hole starts its
        // own group, so it is still drawn, and it can own later holes.
        if (best < 0) {
            outers.push_back(index);
            groupOf[index] = static_cast<int>(groups.size());
            groups.push_back({index});
        } else {
            groupOf[index] = best;
            groups[static_cast<size_t>(best)].push_back(index);
        }
    }
    return groups;
}

struct FtLibrary {
    FT_Library library = nullptr;
    ~FtLibrary() { if (library) FT_Done_FreeType(library); }
};
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() { if (face) FT_Done_Face(face); }
};

// Flips y so that the font's top line becomes 0: with top 800 and factor 0.05, a y of 300 becomes
// 25.
Point Transform(const Point& p, double top, double factor)
{
    return {p.x * factor, (top - p.y) * factor};
}

} // namespace

// Printable ASCII and Latin-1 without their spaces, plus some typographic signs and letters.
// Sorting keeps the codes ascending, the order in which the glyphs are later stored.
std::vector<uint32_t> DefaultCharacterSet()
{
    std::vector<uint32_t> codes;
    for (uint32_t code = 33; code <= 126; ++code)
        codes.push_back(code);
    for (uint32_t code = 161; code <= 255; ++code)
        if (code != 173)  // the soft hyphen is never drawn
            codes.push_back(code);
    for (uint32_t code : {0x152u, 0x153u, 0x160u, 0x161u, 0x178u, 0x17Du, 0x17Eu, 0x2013u, 0x2014u, 0x2018u,
                          0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

bool ConvertFont(const std::string& path, const std::vector<uint32_t>& codes, const ConvertOptions& options,
                 Font& font, std::vector<std::string>& warnings, std::string& error)
{
    // Declared before the face so that it is destroyed after it: closing the library frees its
    // faces, and the face must be released first.
    FtLibrary lib;
    FtFace face;
    if (FT_Init_FreeType(&lib.library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    if (FT_New_Face(lib.library, path.c_str(), 0, &face.face) != 0) {
        error = "cannot read font " + path;
        return false;
    }
    if (!FT_IS_SCALABLE(face.face)) {
        error = path + " has no outlines";
        return false;
    }

    // Holds a glyph in font units until all are read and the scale is known.
    struct Loaded {
        uint32_t code;
        double advance;
        std::vector<RawContour> contours;
    };
    std::vector<Loaded> loaded;
    double top = face.face->ascender, bottom = face.face->descender;
    // The zero shift and delta leave FreeType's coordinates unchanged.
    const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    for (uint32_t code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face.face, code);
        // Index 0 means the font lacks the character; it is left out without a warning.
        if (index == 0)
            continue;
        if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            warnings.push_back("glyph " + std::to_string(code) + " could not be loaded");
            continue;
        }
        Collector collector;
        FT_Outline_Decompose(&face.face->glyph->outline, &funcs, &collector);
        // The line spans the font's ascender to descender and every ASCII glyph; taller
        // accented capitals are cut at the top rather than shrinking every line.
        for (const RawContour& raw : collector.contours)
            for (const Point& p : raw.polygon) {
                if (code >= 128)
                    break;
                top = std::max(top, p.y);
                bottom = std::min(bottom, p.y);
            }
        loaded.push_back({code, static_cast<double>(face.face->glyph->metrics.horiAdvance), std::move(collector.contours)});
    }
    if (loaded.empty()) {
        error = path + " has none of the characters";
        return false;
    }

    // With top 900, bottom -300 and a target of 60, the factor is 60 / 1200 = 0.05, and an em of
    // 1000 units becomes 50.
    const double factor = options.targetHeight / (top - bottom);
    font = {};
    font.fullHeight = options.targetHeight;
    font.lineHeight = options.targetHeight;
    font.sourceTop = top;
    font.sourceBottom = bottom;
    font.sourceUnitsPerEm = face.face->units_per_EM;
    font.emHeight = std::min(options.targetHeight, static_cast<int>(std::lround(face.face->units_per_EM * factor)));
    for (Loaded& item : loaded) {
        Glyph glyph;
        glyph.code = item.code;
        glyph.advance = item.advance * factor;
        std::vector<std::vector<size_t>> groups = GroupContours(item.contours);
        if (groups.size() > static_cast<size_t>(kMaxShapes)) {
            warnings.push_back("glyph " + std::to_string(item.code) + ": more than 9 outer contours, merged");
            // Groups were created from the largest outer contour down, so it is the smallest that
            // join the ninth shape. They then share its parity fill.
            for (size_t g = kMaxShapes; g < groups.size(); ++g)
                groups[kMaxShapes - 1].insert(groups[kMaxShapes - 1].end(), groups[g].begin(), groups[g].end());
            groups.resize(kMaxShapes);
        }
        for (const auto& group : groups) {
            Shape shape;
            for (size_t index : group) {
                const Contour& source = item.contours[index].contour;
                Contour contour;
                contour.start = Transform(source.start, top, factor);
                for (const Segment& segment : source.segments)
                    contour.segments.push_back({segment.hasControl, Transform(segment.control, top, factor),
                                                Transform(segment.end, top, factor)});
                // Close the contour so every edge pairs with another.
                const Point& last = contour.segments.empty() ? contour.start : contour.segments.back().end;
                // Exact comparison works because equal source points go through the same
                // arithmetic. The reference to the last point is not used after the push, which
                // may move the segments.
                if (last.x != contour.start.x || last.y != contour.start.y)
                    contour.segments.push_back({false, {}, contour.start});
                shape.contours.push_back(std::move(contour));
            }
            glyph.shapes.push_back(std::move(shape));
        }
        // Only a warning: the glyph is still added to the font.
        if (CountEdges(glyph) > kMaxEdges)
            warnings.push_back("glyph " + std::to_string(item.code) + " has more than 512 edges");
        font.glyphs.push_back(std::move(glyph));
    }
    return true;
}

} // namespace mvec
