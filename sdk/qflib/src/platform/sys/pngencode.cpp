// PNG encoding of surfaces through libpng. libpng reports errors by longjmp, so the frame that
// calls setjmp holds no object with a destructor; the rows are prepared by the caller.
#include "sys/presenter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace sys {

namespace {

void WriteToString(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the string that WriteRows gave to png_set_write_fn; libpng hands over the
    // stream piece by piece and the pieces are joined here.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

void ReportError(png_structp png, png_const_charp message)
{
    std::fprintf(stderr, "libpng error: %s\n", message);
    // libpng does not allow its error handler to return. The jump lands at the setjmp in
    // WriteRows, which then returns false; out may hold part of a stream by that time.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

bool WriteRows(png_structp png, png_infop info, png_bytepp rows, int width, int height, bool alpha, std::string* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, WriteToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool EncodePng(const TSurface& surface, std::string& out)
{
    out.clear();
    const int width = surface.Width(), height = surface.Height();
    const bool alpha = surface.HasAlpha();
    const int channels = alpha ? 4 : 3;
    // Rows are packed without padding: an RGB row three pixels wide takes 9 bytes. The cast comes
    // first so that the product is not computed in int.
    std::vector<png_byte> bytes(static_cast<size_t>(width) * height * channels);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        png_bytep row = bytes.data() + static_cast<size_t>(y) * width * channels;
        rows[static_cast<size_t>(y)] = row;
        const uint32_t* src = surface.Row(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            png_bytep d = row + static_cast<size_t>(x) * channels;
            // Surface pixels are 0xAARRGGBB while PNG wants the bytes as R, G, B, A: 0x80FF4020
            // becomes FF 40 20 80.
            d[0] = static_cast<png_byte>(p >> 16);
            d[1] = static_cast<png_byte>(p >> 8);
            d[2] = static_cast<png_byte>(p);
            if (alpha)
                d[3] = static_cast<png_byte>(p >> 24);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportError, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    const bool ok = info && WriteRows(png, info, rows.data(), width, height, alpha, &out);
    // Reached after a libpng error too, since the jump ends inside WriteRows. The info struct is
    // passed only if it was created.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

} // namespace sys
