// Small image files made by the tests themselves, and a stand-in for the platform.
#pragma once
#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/display/displayenv.h"
#include "platform/display/dxdisplayhandler.h"

namespace fixtures {

// EncodePng hands these values to libpng unchecked, so the caller must make them agree: samples
// holds exactly height rows of equal size, packed as colourType and depth demand. The defaults
// describe one 8-bit RGBA pixel, which needs four sample bytes.
struct TPngSpec {
    int width = 1, height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    // At depth 16 a sample is two bytes, high byte first. Below 8 bits several pixels share a
    // byte, the leftmost in the high bits, and each row starts on a new byte.
    std::vector<uint8_t> samples;   // rows of packed samples as libpng writes them
    std::vector<png_color> palette; // palette images
    // Entry i belongs to palette colour i. The list may be shorter than the palette; PNG treats
    // the colours beyond its end as opaque.
    std::vector<uint8_t> trns;      // palette alphas
    double gamma = 0.0;             // written as a gAMA chunk when set
};

inline void WritePngBytes(png_structp png, png_bytep data, png_size_t size)
{
    // The io pointer is the string EncodePng registered. libpng delivers the file in many pieces,
    // so each call must append.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}
// Given instead of null because libpng would replace a null flush function with its own, which
// takes the io pointer for a FILE.
inline void FlushNothing(png_structp) {}

// The PNG file's bytes (test data is well-formed, so libpng never fails here).
inline std::string EncodePng(const TPngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WritePngBytes, FlushNothing);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The optional chunks must be set before png_write_info, which writes them ahead of the image
    // data.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.trns.empty())
        png_set_tRNS(png, info, spec.trns.data(), static_cast<int>(spec.trns.size()), nullptr);
    if (spec.gamma > 0)
        png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    // The row size comes from the samples, not from the width and format: two 16-bit RGB pixels in
    // one row give 12 / 1 = 12 bytes. The height must not be 0.
    const size_t rowBytes = spec.samples.size() / static_cast<size_t>(spec.height);
    for (int y = 0; y < spec.height; ++y)
        png_write_row(png, const_cast<png_bytep>(spec.samples.data() + rowBytes * static_cast<size_t>(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGBA PNG of the given pixels (0xAARRGGBB, row by row).
inline std::string RgbaPng(int width, int height, const std::vector<uint32_t>& pixels)
{
    TPngSpec spec;
    spec.width = width;
    spec.height = height;
    for (uint32_t p : pixels) {
        // PNG wants red, green, blue, alpha, so the top byte goes last: 0x80112233 becomes 11 22
        // 33 80.
        spec.samples.push_back(static_cast<uint8_t>(p >> 16));
        spec.samples.push_back(static_cast<uint8_t>(p >> 8));
        spec.samples.push_back(static_cast<uint8_t>(p));
        spec.samples.push_back(static_cast<uint8_t>(p >> 24));
    }
    return EncodePng(spec);
}

// An RGB PNG of one colour.
inline std::string SolidRgbPng(int width, int height, uint32_t rgb)
{
    TPngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < width * height; ++i) {
        spec.samples.push_back(static_cast<uint8_t>(rgb >> 16));
        spec.samples.push_back(static_cast<uint8_t>(rgb >> 8));
        spec.samples.push_back(static_cast<uint8_t>(rgb));
    }
    return EncodePng(spec);
}

// A baseline JPEG of one colour.
inline std::string SolidJpeg(int width, int height, uint32_t rgb)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself. Pointer and size
    // are final only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space to choose the file's colour space, so it must follow the input settings
    // and precede the quality.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>(rgb >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(rgb >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(rgb);
    }
    // jpeg_write_scanlines advances next_scanline, which ends the loop; the same row serves for
    // the whole image.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress leaves the output buffer to the caller, so it is freed here, after the
    // copy into out.
    free(buffer);
    return out;
}

// A folder of its own for one test's files, removed afterwards.
class TTempFolder {
public:
    TTempFolder()
    {
        // The counter keeps folders of one process apart even if the random number repeats; the
        // random number keeps processes apart.
        static int counter = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("qf_display_" + std::to_string(std::random_device{}()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(mPath);
    }
    ~TTempFolder() { std::filesystem::remove_all(mPath); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (mPath / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    // The trailing slash lets a file name be appended directly, as TFakeEnvironment::FindFile does
    // with its folder.
    std::string Path() const { return mPath.string() + "/"; }

private:
    std::filesystem::path mPath;
};

// The platform as the display code sees it, with every answer set by the test.
class TFakeEnvironment : public TDisplayEnvironment {
public:
    bool embedded = false;
    float scale = 1.0f;
    bool in2d = true;
    int32_t time = 1000;
    std::string folder;  // relative names are looked up here
    TDisplayHandler* handler = nullptr;
    int releases = 0, restores = 0;

    bool IsEmbedded() const override { return embedded; }
    float GetDisplayScale() const override { return scale; }
    bool IsIn2d() const override { return in2d; }
    int32_t GetTime() const override { return time; }
    bool IsApplicationActive() const override { return true; }
    TString FindFile(const char* name) const override
    {
        // A relative name is joined without a separator, so folder must end in a slash. A
        // directory or a missing file gives an empty string.
        const std::string path = name[0] == '/' ? std::string(name) : folder + name;
        return std::filesystem::is_regular_file(path) ? TString(path.c_str()) : TString();
    }
    void ReleaseAssets() override { ++releases; }
    void RestoreAssets() override { ++restores; }
    void SetDisplayResetPending() override {}
    TDisplayHandler* GetDisplayHandler() const override { return handler; }
};

// A display handler on an 800 x 600 (logical) windowless display, installed with a fake platform.
struct TDisplayFixture {
    // The destructor body uninstalls env before the members are destroyed, so handler is torn down
    // with no environment set.
    TFakeEnvironment env;
    TDxDisplayHandler handler;

    explicit TDisplayFixture(bool embedded = false, float scale = 1.0f)
    {
        // The answers are filled in and installed before SetDisplay, so that anything it asks of
        // the platform already gets the test's values.
        env.embedded = embedded;
        env.scale = scale;
        env.handler = &handler;
        SetDisplayEnvironment(&env);
        handler.SetDisplay(800, 600, false, false, false, embedded);
    }
    ~TDisplayFixture() { SetDisplayEnvironment(nullptr); }
    sys::TSurface& Back() { return *handler.mData->mDxContext->GetBackBuffer(); }
};

} // namespace fixtures
