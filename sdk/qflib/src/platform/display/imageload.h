// Image decoding for textures: every PNG or JPEG becomes a square buffer whose side is a power
// of two, 4 bytes a pixel in the order blue, green, red, alpha (0xAARRGGBB little-endian), the
// image in its top-left corner.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxImageSide = 4096;  // larger images are refused (memory and texture limits)

struct TDecodedImage {
    std::vector<uint32_t> pixels;  // side x side
    int width = 0;
    int height = 0;
    int side = 0;
    bool hasAlpha = false;  // PNG only: the colour type has alpha, or a palette has transparency
};

// The smallest power of two that is at least n (1 for n <= 1).
int NextPowerOfTwo(int n);

// Decodes PNG bytes; outside the image the buffer is zero. False on any error; errors and the
// library's warnings are logged naming the image by name.
bool DecodePng(const uint8_t* data, size_t size, TDecodedImage& out, const char* name = "(in memory)");
// Decodes JPEG bytes; every pixel gets alpha 255. False on any error, logged as DecodePng does.
bool DecodeJpeg(const uint8_t* data, size_t size, TDecodedImage& out, const char* name = "(in memory)");

// Reads and decodes the file (a path of this system), naming it in the log.
bool LoadPngFile(const std::string& path, TDecodedImage& out);
bool LoadJpegImage(const std::string& path, TDecodedImage& out);
