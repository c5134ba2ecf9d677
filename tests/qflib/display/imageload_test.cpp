// Decoding of every PNG kind and of JPEG into the padded square buffer; bad input fails cleanly.
#include "platform/display/imageload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "imagefixtures.h"
#include "sys/presenter.h"

namespace {

using fixtures::EncodePng;
using fixtures::TPngSpec;

// The length is passed along with the pointer, so zero bytes inside the file do not end it early.
bool Decode(const std::string& bytes, TDecodedImage& out)
{
    return DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// A case encodes a 2 x 1 image and checks both pixels, which covers channel order, widening to 8
// bits and the alpha flag together. In memory on a little-endian machine 0xAARRGGBB lies as blue,
// green, red, alpha.
TEST(ImageLoad, PngKindsDecodeToBlueGreenRedAlpha)
{
    struct Case {
        const char* name;
        TPngSpec spec;
        uint32_t first, second;  // the two pixels, 0xAARRGGBB
        bool hasAlpha;
    };
    // The height stays at its default of 1, so samples is a single row and its size is the row
    // size.
    auto spec = [](int type, int depth, std::vector<uint8_t> samples) {
        TPngSpec s;
        s.width = 2;
        s.colourType = type;
        s.depth = depth;
        s.samples = std::move(samples);
        return s;
    };
    TPngSpec palette = spec(PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    palette.palette = {{0x10, 0x20, 0x30}, {0xF0, 0xE0, 0xD0}};
    // One alpha for two colours: entry 0 becomes transparent yet keeps its colour (0x00102030),
    // and entry 1, which has no alpha of its own, stays opaque.
    palette.trns = {0x00};
    TPngSpec paletteOpaque = palette;
    paletteOpaque.trns.clear();
    // In bits 0x30 is 00 11 00 00: two samples, then four bits of padding. Widening multiplies by
    // 255 / 3 = 85, so 3 becomes 255.
    TPngSpec grey2 = spec(PNG_COLOR_TYPE_GRAY, 2, {0x30});  // samples 0 and 3: 0x00 and 0xFF
    // The 16-bit case fixes how samples are narrowed: the low byte is cut off, so 0x12FF gives
    // 0x12, where rounding would give 0x13.
    const Case cases[] = {
        {"rgba", spec(PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 250, 251, 252, 255}), 0x04010203u, 0xFFFAFBFCu, true},
        {"rgb", spec(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 9, 8, 7}), 0xFF010203u, 0xFF090807u, false},
        {"palette with transparency", palette, 0x00102030u, 0xFFF0E0D0u, true},
        {"palette", paletteOpaque, 0xFF102030u, 0xFFF0E0D0u, false},
        {"grey", spec(PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xC0}), 0xFF404040u, 0xFFC0C0C0u, false},
        {"grey below 8 bits", grey2, 0xFF000000u, 0xFFFFFFFFu, false},
        {"grey with alpha", spec(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0xC0, 0xFF}), 0x80404040u, 0xFFC0C0C0u, true},
        {"16-bit", spec(PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0xAB, 0x00, 0xCD, 0x00, 0xEF, 0xFF}),
         0xFF123456u, 0xFFABCDEFu, false},
    };
    for (const Case& c : cases) {
        TDecodedImage image;
        ASSERT_TRUE(Decode(EncodePng(c.spec), image)) << c.name;
        EXPECT_EQ(image.width, 2) << c.name;
        EXPECT_EQ(image.side, 2) << c.name;
        EXPECT_EQ(image.pixels[0], c.first) << c.name;
        EXPECT_EQ(image.pixels[1], c.second) << c.name;
        EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.name;
    }
}

TEST(ImageLoad, GammaChunkCorrectsToTheDisplayGamma)
{
    TPngSpec s;
    s.width = 1;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    s.samples = {128};
    TDecodedImage image;
    // The chunk holds the file's gamma; multiplied by the display's 2.2 it gives 1, so 128 stays
    // 0x80.
    s.gamma = 1.0 / 2.2;  // already for a 2.2 display: unchanged
    ASSERT_TRUE(Decode(EncodePng(s), image));
    EXPECT_EQ(image.pixels[0], 0xFF808080u);
    s.gamma = 1.0;  // linear: 255 x (128 / 255)^(1 / 2.2) = 186
    ASSERT_TRUE(Decode(EncodePng(s), image));
    EXPECT_NEAR(static_cast<int>(image.pixels[0] & 0xFF), 186, 1);
}

TEST(ImageLoad, ImageSitsInThePaddedSquare)
{
    std::vector<uint32_t> pixels(100 * 50, 0xFF112233u);
    TDecodedImage image;
    // The longer edge, 100, decides the side: the next power of two is 128. Pixel (x, y) is
    // therefore at y * 128 + x, not y * 100 + x.
    ASSERT_TRUE(Decode(fixtures::RgbaPng(100, 50, pixels), image));
    EXPECT_EQ(image.side, 128);
    ASSERT_EQ(image.pixels.size(), 128u * 128u);
    // The last image pixel (99, 49), then the first padding to its right and the first below the
    // image. Padding must be 0, which is transparent.
    EXPECT_EQ(image.pixels[49 * 128 + 99], 0xFF112233u);
    EXPECT_EQ(image.pixels[49 * 128 + 100], 0u);
    EXPECT_EQ(image.pixels[50 * 128], 0u);
    EXPECT_EQ(NextPowerOfTwo(1), 1);
    EXPECT_EQ(NextPowerOfTwo(129), 256);
}

TEST(ImageLoad, JpegDecodesOpaque)
{
    const std::string bytes = fixtures::SolidJpeg(20, 10, 0x3080C0u);
    TDecodedImage image;
    ASSERT_TRUE(DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image));
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.side, 32);
    // Index 5 * 32 + 7 is pixel (7, 5), well inside the 20 x 10 image. JPEG is lossy, so the
    // colours get a tolerance of 3, while alpha must be exactly 0xFF.
    const uint32_t p = image.pixels[5 * 32 + 7];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x30, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 3);
}

TEST(ImageLoad, BadInputFailsWithoutCrashing)
{
    const std::string png = fixtures::SolidRgbPng(16, 16, 0x123456u);
    const std::string jpeg = fixtures::SolidJpeg(16, 16, 0x123456u);
    // One pixel over the limit, with a height of 1 to keep the data small.
    TPngSpec wide;
    wide.width = kMaxImageSide + 1;
    wide.colourType = PNG_COLOR_TYPE_GRAY;
    wide.samples.assign(static_cast<size_t>(wide.width), 0);
    const std::string tooWide = EncodePng(wide);
    const std::string tooWideJpeg = fixtures::SolidJpeg(kMaxImageSide + 8, 8, 0);
    TDecodedImage image;
    // The first 8 bytes are the bare PNG signature with no chunk after it; half the file has a
    // valid start but ends too early.
    const std::string inputs[] = {"", "garbage", png.substr(0, 8), png.substr(0, png.size() / 2), tooWide};
    for (const std::string& bytes : inputs)
        EXPECT_FALSE(Decode(bytes, image)) << bytes.size();
    std::string corrupt = png;
    corrupt[40] ^= 0x5A;  // inside the image data: the checksum no longer matches
    EXPECT_FALSE(Decode(corrupt, image));
    // In a JPEG this small the tables take up nearly the whole file, so its first third ends
    // before any image data.
    const std::string jpegs[] = {"", "garbage", jpeg.substr(0, jpeg.size() / 3), tooWideJpeg};
    for (const std::string& bytes : jpegs)
        EXPECT_FALSE(DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image)) << bytes.size();
    EXPECT_FALSE(LoadPngFile("/nonexistent/file.png", image));
}

// The libraries' messages reach the log (standard error here, with no log file), naming the file.
TEST(ImageLoad, ErrorsNameTheFile)
{
    fixtures::TTempFolder folder;
    const std::string png = fixtures::SolidRgbPng(16, 16, 0), jpeg = fixtures::SolidJpeg(16, 16, 0);
    struct TCase {
        std::string name, bytes, logged;
    };
    // The first 20 bytes of the JPEG are the start marker (2) and the JFIF segment (18), so the
    // decoder finds no image header.
    const TCase cases[] = {{"cut.png", png.substr(0, png.size() / 2), "cut.png: libpng error"},
                           {"garbage.png", "garbage", "garbage.png: libpng error: not a PNG file"},
                           {"cut.jpg", jpeg.substr(0, 20), "cut.jpg: libjpeg error"},
                           {"missing.png", "", "missing.png: cannot be read"}};
    for (const TCase& c : cases) {
        const std::string path = folder.Path() + c.name;
        // Empty bytes mean that no file is made, which is the missing.png case. The stream is a
        // temporary, closed at the end of the statement, so the file is complete before it is
        // loaded.
        if (!c.bytes.empty())
            std::ofstream(path, std::ios::binary) << c.bytes;
        TDecodedImage image;
        // The capture encloses just the load and ends before the checks, so that their own failure
        // messages are not swallowed.
        testing::internal::CaptureStderr();
        const bool loaded = c.name.find(".jpg") != std::string::npos ? LoadJpegImage(path, image) : LoadPngFile(path, image);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << c.name << ": " << logged;
    }
}

} // namespace

namespace {

TEST(NullPresenter, KeepsTheFrameAndWritesItAsPng)
{
    auto back = sys::TSurface::Create(3, 2, sys::TPixelFormat::kXrgb8888, sys::kSurfaceRenderTarget);
    // The format has no alpha and the top byte is left 0; the written file must still read back as
    // opaque.
    back->Row(0)[0] = 0x00102030u;
    back->Row(1)[2] = 0x00FFEEDDu;
    sys::TNullPresenter presenter;
    // Before the first Present there is no frame, so writing must fail.
    EXPECT_FALSE(presenter.WritePng(::testing::TempDir() + "none.png"));
    ASSERT_EQ(presenter.Present(*back, {0, 0, 3, 2}, {0, 0, 3, 2}), sys::kResultOk);
    EXPECT_EQ(presenter.FrameCount(), 1u);
    fixtures::TTempFolder folder;
    const std::string path = folder.Path() + "frame.png";
    ASSERT_TRUE(presenter.WritePng(path));
    TDecodedImage image;
    ASSERT_TRUE(LoadPngFile(path, image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.pixels[0], 0xFF102030u);
    // A width of 3 is padded to a side of 4, so row 1 starts at index 4 and this is pixel (2, 1).
    EXPECT_EQ(image.pixels[1 * 4 + 2], 0xFFFFEEDDu);
    EXPECT_FALSE(image.hasAlpha);

    // A changed picture of the frame's size is copied only where it changed.
    sys::ColorFill(*back, nullptr, 0x00445566u);
    // Right and bottom are exclusive, so this is column 1 in both rows. The whole back buffer now
    // holds the new colour, but columns 0 and 2 of the frame must keep the old picture.
    const sys::TIntRect changed{1, 0, 2, 2};
    ASSERT_EQ(presenter.PresentChanged(*back, &changed, 1), sys::kResultOk);
    EXPECT_EQ(presenter.FrameCount(), 2u);
    EXPECT_EQ(presenter.Frame()->GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(presenter.Frame()->GetPixel(1, 1), 0xFF445566u);
    EXPECT_EQ(presenter.Frame()->GetPixel(2, 1), 0xFFFFEEDDu);
}

} // namespace
