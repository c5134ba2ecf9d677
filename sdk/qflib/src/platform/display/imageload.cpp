// PNG and JPEG decoding through libpng and libjpeg. Both libraries report errors by longjmp:
// each function that calls setjmp holds no object with a destructor, and buffers are made by
// its caller between the header pass and the pixel pass.
#include "platform/display/imageload.h"

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "debug.h"
#include "sys/file.h"

namespace {

constexpr double kDisplayGamma = 2.2;
constexpr size_t kPngSignatureBytes = 8;
constexpr long kJpegMemoryLimit = 256L * 1024 * 1024;  // libjpeg's work memory for one image

// Both sides must lie in 1 to kMaxImageSide. Callers first cap the library's unsigned sizes at
// kMaxImageSide + 1, so a huge value cannot turn negative in the cast to int and still fails here.
bool ValidSides(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// A 300 x 200 image gets side 512 and 262144 zeroed pixels, which is what leaves the area outside
// the image zero. Running out of memory becomes a false result, so the caller still reaches the
// call that destroys its decoder. The sizes in out are already set by then; the caller clears
// them.
bool AllocateSquare(TDecodedImage& out, int width, int height, const char* name)
{
    out.width = width;
    out.height = height;
    out.side = NextPowerOfTwo(std::max(width, height));
    try {
        out.pixels.assign(static_cast<size_t>(out.side) * static_cast<size_t>(out.side), 0u);
    } catch (const std::bad_alloc&) {
        DebugLog("Image %s: out of memory for %d x %d pixels", name, width, height);
        return false;
    }
    return true;
}

// ---- PNG ----

struct TPngSource {
    // The bytes are borrowed from the caller of DecodePng. pos never passes size, which PngRead
    // relies on.
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<TPngSource*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids an overflow that pos + length could have. With size 100
    // and pos 90, a request for 20 exceeds the 10 left; png_error does not return, so nothing is
    // copied.
    if (length > src->size - src->pos)
        png_error(png, "read past the end of the data");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// The library's messages go to the log, naming the image (the error pointer is its name).
const char* PngName(png_structp png)
{
    const auto* name = static_cast<const char*>(png_get_error_ptr(png));
    return name ? name : "";
}

// libpng requires that an error handler not return. The jump lands in the setjmp of whichever of
// PngReadHeader and PngReadRows is running.
void PngError(png_structp png, png_const_charp message)
{
    DebugLog("Image %s: libpng error: %s", PngName(png), message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    DebugLog("Image %s: libpng warning: %s", PngName(png), message);
}

struct TPngHeader {
    png_uint_32 width;
    png_uint_32 height;
    bool hasAlpha;
};

// Reads the header and sets up the conversions to 8-bit blue, green, red, alpha.
bool PngReadHeader(png_structp png, png_infop info, TPngSource* src, TPngHeader* header)
{
    // The jump target must belong to a function that is still active, so PngReadRows sets its own
    // instead of relying on this one.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, src, PngRead);
    // Set before the header is read, so libpng itself rejects a larger image with its own error
    // message.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &depth, &colourType, nullptr, nullptr, nullptr);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A grey or RGB image with a single transparent colour still gets alpha values in its pixels
    // below, but does not set hasAlpha.
    header->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || (colourType == PNG_COLOR_TYPE_PALETTE && hasTrns);
    // The steps from here bring every colour type and depth to 8 bits and four channels, which the
    // row size check at the end confirms.
    if (depth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns)
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // The filler gives opaque alpha to images that have none; libpng does not add it where an
    // alpha channel already exists.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    double fileGamma = 0.0;
    // Only a file that states its gamma is corrected; others keep their values as stored.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, kDisplayGamma, fileGamma);
    // Must come before png_read_update_info; it lets png_read_image run all the passes of an
    // interlaced image.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are written straight into the pixel buffer, so a row must be exactly 4 bytes a
    // pixel, for example 400 bytes for width 100. A longer one would run over its neighbours.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(header->width) * 4)
        png_error(png, "unexpected row size");
    return true;
}

bool PngReadRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads on to the end of the file's chunks, so an error after the last row still fails the
    // whole image.
    png_read_end(png, info);
    return true;
}

// ---- JPEG ----

struct TJpegError {
    // Must stay the first member: the callbacks get only the jpeg_error_mgr pointer and cast it
    // back to TJpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    const char* name;  // the image, for the log
};

// libjpeg requires that error_exit not return. The message is formatted and logged first, since
// the jump abandons this frame.
void JpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    DebugLog("Image %s: libjpeg error: %s", reinterpret_cast<TJpegError*>(info->err)->name, message);
    longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// Warnings (level -1: damaged data the library got past) go to the log once; traces never.
void JpegMessage(j_common_ptr info, int level)
{
    // The level is tested first, so traces do not count as warnings. The first warning finds the
    // count at 0 and is logged; later ones only raise it.
    if (level >= 0 || info->err->num_warnings++ > 0)
        return;
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    DebugLog("Image %s: libjpeg warning: %s", reinterpret_cast<TJpegError*>(info->err)->name, message);
}

// Reads the header and starts decompression to RGB.
bool JpegStart(jpeg_decompress_struct* info, TJpegError* error, const uint8_t* data, size_t size)
{
    // Set before jpeg_create_decompress, because that call can already report an error through
    // error_exit.
    if (setjmp(error->jump))
        return false;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = kJpegMemoryLimit;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    // Has to follow jpeg_read_header, which sets a default output colour space, and come before
    // jpeg_start_decompress, which acts on the choice.
    info->out_color_space = JCS_RGB;
    // Checked before decompression starts, so an oversized image is refused before the library
    // sets up its buffers for it.
    if (!ValidSides(static_cast<int>(std::min<JDIMENSION>(info->image_width, kMaxImageSide + 1)),
                    static_cast<int>(std::min<JDIMENSION>(info->image_height, kMaxImageSide + 1))))
        return false;
    jpeg_start_decompress(info);
    // JpegReadRows steps 3 samples a pixel and DecodeJpeg sizes the row buffer to match, so
    // another component count must stop here.
    return info->output_components == 3;
}

// Decodes every scanline into the square buffer, one RGB row at a time through rowBuffer.
bool JpegReadRows(jpeg_decompress_struct* info, TJpegError* error, uint32_t* pixels, int side, JSAMPLE* rowBuffer)
{
    if (setjmp(error->jump))
        return false;
    while (info->output_scanline < info->output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline, which also
        // ends the loop.
        const JDIMENSION y = info->output_scanline;
        JSAMPROW row = rowBuffer;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
        // Rows are side pixels apart, not width: in a 300 pixel wide image with side 512, row 2
        // starts at pixel 1024.
        uint32_t* dst = pixels + static_cast<size_t>(y) * side;
        for (JDIMENSION x = 0; x < info->output_width; ++x) {
            const JSAMPLE* p = rowBuffer + x * 3;
            // Samples 0x11, 0x22, 0x33 become 0xFF112233.
            dst[x] = 0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

// Doubles from 1, so 5 gives 8 and 8 stays 8. n must not exceed 2 to the power 30, or the shift
// would overflow; the decoders pass at most kMaxImageSide.
int NextPowerOfTwo(int n)
{
    int side = 1;
    while (side < n)
        side <<= 1;
    return side;
}

bool DecodePng(const uint8_t* data, size_t size, TDecodedImage& out, const char* name)
{
    // Cleared first, so a refusal leaves no picture from an earlier decode.
    out = TDecodedImage{};
    if (!data || size < kPngSignatureBytes || png_sig_cmp(data, 0, kPngSignatureBytes) != 0) {
        DebugLog("Image %s: libpng error: %s", name, "not a PNG file");
        return false;
    }
    // The name becomes the error pointer that PngName reads back, so it must stay valid until the
    // read struct is destroyed.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(name), PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    TPngSource src{data, size, 0};
    TPngHeader header{};
    bool ok = info && PngReadHeader(png, info, &src, &header);
    if (ok && !ValidSides(static_cast<int>(std::min<png_uint_32>(header.width, kMaxImageSide + 1)),
                          static_cast<int>(std::min<png_uint_32>(header.height, kMaxImageSide + 1)))) {
        DebugLog("Image %s: %u x %u pixels refused (sides 1 to %d)", name, header.width, header.height, kMaxImageSide);
        ok = false;
    }
    ok = ok && AllocateSquare(out, static_cast<int>(header.width), static_cast<int>(header.height), name);
    if (ok) {
        std::vector<png_bytep> rows(static_cast<size_t>(out.height));
        // Each pointer addresses the start of a row in the square buffer, side pixels apart.
        // libpng writes its bytes there directly, with no copy afterwards.
        for (int y = 0; y < out.height; ++y)
            rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(out.pixels.data() + static_cast<size_t>(y) * out.side);
        ok = PngReadRows(png, info, rows.data());
    }
    // Reached on success and failure alike, including when the info struct could not be made.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        out = TDecodedImage{};
        return false;
    }
    out.hasAlpha = header.hasAlpha;
    return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, TDecodedImage& out, const char* name)
{
    out = TDecodedImage{};
    if (!data || size == 0) {
        DebugLog("Image %s: libjpeg error: %s", name, "empty file");
        return false;
    }
    jpeg_decompress_struct info;
    TJpegError error;
    // Zeroed so that jpeg_destroy_decompress is valid even when jpeg_create_decompress fails
    // before setting up its memory manager.
    std::memset(&info, 0, sizeof info);
    // jpeg_std_error fills in the whole manager, so the two handlers are replaced after it. error
    // must outlive info, which keeps a pointer to it.
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegErrorExit;
    error.mgr.emit_message = JpegMessage;
    error.name = name;
    bool ok = JpegStart(&info, &error, data, size);
    ok = ok && AllocateSquare(out, static_cast<int>(info.output_width), static_cast<int>(info.output_height), name);
    if (ok) {
        std::vector<JSAMPLE> rowBuffer(static_cast<size_t>(info.output_width) * 3);
        ok = JpegReadRows(&info, &error, out.pixels.data(), out.side, rowBuffer.data());
    }
    jpeg_destroy_decompress(&info);
    if (!ok) {
        // Logged for every failure after setup, since a refused size or component count has no
        // libjpeg message of its own.
        DebugLog("Image %s: cannot be decoded", name);
        out = TDecodedImage{};
        return false;
    }
    return true;
}

// When the file cannot be read, out keeps its old contents; once decoding starts, a failure
// empties it. LoadJpegImage behaves the same way.
bool LoadPngFile(const std::string& path, TDecodedImage& out)
{
    std::string bytes;
    if (!sys::ReadBinaryFile(path, bytes)) {
        DebugLog("Image %s: cannot be read (missing?)", path.c_str());
        return false;
    }
    return DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, path.c_str());
}

bool LoadJpegImage(const std::string& path, TDecodedImage& out)
{
    std::string bytes;
    if (!sys::ReadBinaryFile(path, bytes)) {
        DebugLog("Image %s: cannot be read (missing?)", path.c_str());
        return false;
    }
    return DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, path.c_str());
}
