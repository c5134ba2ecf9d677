// Small animations made by the tests: a numbered source image and XML descriptions over it.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../display/imagefixtures.h"
#include "animation.h"
#include "debug.h"

namespace fixtures {

// One frame of a written description: rectangle and, when regX >= 0, registration point.
struct TFrameSpec {
    int x = 0, y = 0, w = 0, h = 0;
    int regX = -1, regY = -1;
};

class TAnimationFiles : public TTempFolder {
public:
    static constexpr int kStripWidth = 32;
    static constexpr int kStripHeight = 16;

    // The colour of source pixel (x, y) of the strip (never black).
    static uint32_t Texel(int x, int y) { return 0x000001u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8; }

    // Writes the file, making its folders.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path() + name).parent_path());
        return TTempFolder::Write(name, bytes);
    }
    // An opaque strip whose every pixel is its own Texel.
    void WriteStrip(const std::string& name) const
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kStripHeight; ++y)
            for (int x = 0; x < kStripWidth; ++x)
                pixels.push_back(0xFF000000u | Texel(x, y));
        Write(name, RgbaPng(kStripWidth, kStripHeight, pixels));
    }
    // A description of the frames over the image, with an optional script element.
    void WriteSimple(const std::string& name, const std::string& image, const std::vector<TFrameSpec>& frames,
                     const std::string& script = "") const
    {
        std::string xml = "<sequence name=\"test\"><img name=\"" + image + "\"/><framelist>";
        for (const TFrameSpec& f : frames) {
            xml += "<frame x=\"" + std::to_string(f.x) + "\" y=\"" + std::to_string(f.y) + "\" w=\"" +
                   std::to_string(f.w) + "\" h=\"" + std::to_string(f.h) + "\"";
            if (f.regX >= 0)
                xml += " regx=\"" + std::to_string(f.regX) + "\" regy=\"" + std::to_string(f.regY) + "\"";
            xml += "/>";
        }
        xml += "</framelist>";
        if (!script.empty())
            xml += "<script>" + script + "</script>";
        xml += "</sequence>";
        Write(name, xml);
    }
};

// The debug log of one test, started afresh in a folder of its own.
class TLogCapture {
public:
    explicit TLogCapture(const TTempFolder& folder) { StartLog((folder.Path() + "log").c_str()); }
    std::string Text() const
    {
        std::ifstream in(GetLogPath().CStr());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }
    // A script failed to load, run or resume.
    bool HasScriptErrors() const
    {
        return Contains("Lua error") || Contains("lua_resume ERROR") || Contains("DoLuaString Error");
    }
};

// The bounding box of the non-black pixels of the surface; right -1 when there are none.
inline TRect DrawnBox(const sys::TSurface& surface)
{
    TRect box{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            if ((surface.Row(y)[x] & 0x00FFFFFFu) != 0)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    return box;
}

} // namespace fixtures
