// Lays out and draws arbitrary marked-up text (and the same bytes literally, with a cursor):
// every layout must end, and every run must stay inside the text.
#include "platform/display/displayenv.h"
#include "textline.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A font of metrics only: every character advances by the width of a missing glyph.
std::string FontPath()
{
    static const std::string path = [] {
        // Every run writes the same bytes, so runs side by side may share the file.
        const std::string p = (std::filesystem::temp_directory_path() / "qf_text_fuzz.mvec").string();
        // Each value is shifted left by 7 and stored low byte first: 100 becomes 12800, written as
        // 0 and 50.
        const unsigned char header[14] = {0, 0, (100 << 7) & 255, (100 << 7) >> 8, 0, 0, (80 << 7) & 255,
                                          (80 << 7) >> 8, (90 << 7) & 255, (90 << 7) >> 8, 0, 0, 0, 0};
        if (FILE* f = std::fopen(p.c_str(), "wb")) {
            std::fwrite(header, 1, sizeof header, f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

class TFuzzEnvironment : public TDisplayEnvironment {
public:
    bool IsEmbedded() const override { return embedded; }
    float GetDisplayScale() const override { return 1.5f; }
    bool IsIn2d() const override { return true; }
    int32_t GetTime() const override { return 0; }
    bool IsApplicationActive() const override { return true; }
    // Every name resolves to the generated font, so the font name passed to Create below need not
    // exist.
    TString FindFile(const char*) const override { return TString(FontPath().c_str()); }
    void ReleaseAssets() override {}
    void RestoreAssets() override {}
    void SetDisplayResetPending() override {}
    TDisplayHandler* GetDisplayHandler() const override { return nullptr; }
    bool embedded = false;
};

// Draws nothing, but folds the coordinates it is given into an unsigned sum, where wrapping is
// well defined.
class TCheckingPainter : public TTextPainter {
public:
    bool Begin(float, float, int) override { return true; }
    void SetColour(const TColor&) override {}
    void DrawGlyph(const TVectorFont*, uint32_t code, int x, int y, float, bool, bool) override { sum += code ^ x ^ y; }
    void DrawColumn(int x, int top, int bottom) override { sum += x ^ top ^ bottom; }
    void DrawSpan(int x1, int x2, int y) override { sum += x1 ^ x2 ^ y; }
    void Flush() override {}
    unsigned sum = 0;
};

void Check(const TTextLine& line)
{
    const int length = line.GetText().Length();
    // Empty runs are allowed, and a run may end exactly at the text's length: with 5 characters, 5
    // to 5 passes but 4 to 6 aborts.
    for (const auto& l : line.GetLines())
        for (const auto& run : l->runs)
            if (run.first < 0 || run.first > run.end || run.end > length)
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three bytes hold the settings and the rest is the text, so exactly three bytes test an empty
    // text.
    if (size < 3)
        return 0;
    static TFuzzEnvironment env;
    SetDisplayEnvironment(&env);
    // The third byte drives several settings at once: 7 gives embedded on, font size 11, scale 3.5
    // and a last drawing argument of 1.
    env.embedded = data[2] & 1;
    const int flags = data[0] & 15;
    const int width = data[1];
    const TString text(reinterpret_cast<const char*>(data + 3), static_cast<int>(size - 3));
    TTextLine* line = TTextLine::Create(text, width, 100, flags, "fonts\\any.mvec", 4 + data[2] % 40, TColor{1, 1, 1, 1});
    Check(*line);
    TCheckingPainter painter;
    line->DrawWith(painter, {0, 0, width, 100}, 0.5f + static_cast<float>(data[2] % 4), data[2] % 3);
    line->SetLiteral(true);
    // The range comes from the whole input, not the text, so the cursor can land up to three
    // places past the end: 10 input bytes give 7 of text and positions 0 to 10.
    line->SetCursor(data[1] % (static_cast<int>(size) + 1));
    // Literal mode and the cursor can change the layout, so the runs are checked again before the
    // second drawing.
    Check(*line);
    line->DrawWith(painter, {5, 5, width + 5, 105}, 1.0f, 0);
    // The line is deleted while the environment it was created under is still set; only then is
    // the environment cleared for the next input.
    DeleteTextLine(line);
    SetDisplayEnvironment(nullptr);
    return 0;
}
