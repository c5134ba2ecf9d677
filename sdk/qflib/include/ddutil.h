// Display diagnostics: readable texts for device result codes, the error line every failed
// device call writes, and texts of the device's descriptions for the log.
#pragma once
#include <cstdint>

#include "sys/displayresult.h"
#include "tstring.h"

// The description of a result code, ending with ". "; "Unknown Error Code" for others.
const char* DxErrorName(sys::DisplayResult code);

// Logs "DX Error: <description>, File <file>, Line <line>"; out of video memory first tags
// the display for 16 bits per pixel.
void DxLogError(sys::DisplayResult code, const char* file, int line);

// Logs the failure of a device call at the place of the call.
#define DX_LOG_ERROR(code) DxLogError((code), __FILE__, __LINE__)

// Pixel format flags of TDxPixelFormat.
constexpr uint32_t kDxPixelAlphaPixels = 0x00000001; // the format has an alpha channel
constexpr uint32_t kDxPixelAlphaOnly = 0x00000002;   // the surface holds only alpha
constexpr uint32_t kDxPixelFourCc = 0x00000004;      // a four-character code names the format
constexpr uint32_t kDxPixelPalette8 = 0x00000020;    // 8-bit indices into a palette
constexpr uint32_t kDxPixelRgb = 0x00000040;         // red, green and blue masks are valid
constexpr uint32_t kDxPixelZBuffer = 0x00000400;     // depth values

struct TDxPixelFormat {
    uint32_t flags = 0;
    uint32_t fourCc = 0;
    int bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    int alphaBitDepth = 0;
};

// Surface capability bits of TDxSurface.
constexpr uint32_t kDxSurfaceBackBuffer = 0x00000004;
constexpr uint32_t kDxSurfaceFlip = 0x00000010;
constexpr uint32_t kDxSurfaceFrontBuffer = 0x00000020;
constexpr uint32_t kDxSurfaceOffscreen = 0x00000040;
constexpr uint32_t kDxSurfacePrimary = 0x00000200;
constexpr uint32_t kDxSurfaceSystemMemory = 0x00000800;
constexpr uint32_t kDxSurfaceTexture = 0x00001000;
constexpr uint32_t kDxSurface3dDevice = 0x00002000;
constexpr uint32_t kDxSurfaceVideoMemory = 0x00004000;
constexpr uint32_t kDxSurfaceZBuffer = 0x00020000;
constexpr uint32_t kDxSurfaceMipmap = 0x00400000;

// Which members of TDxSurface are valid.
constexpr uint32_t kDxSurfaceHasCaps = 0x00000001;
constexpr uint32_t kDxSurfaceHasHeight = 0x00000002;
constexpr uint32_t kDxSurfaceHasWidth = 0x00000004;
constexpr uint32_t kDxSurfaceHasPitch = 0x00000008;
constexpr uint32_t kDxSurfaceHasBackBufferCount = 0x00000020;
constexpr uint32_t kDxSurfaceHasColorKey = 0x00010000;
constexpr uint32_t kDxSurfaceHasPixelFormat = 0x00001000;

struct TDxSurface {
    uint32_t valid = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int backBufferCount = 0;
    uint32_t colorKey = 0;
    uint32_t caps = 0;
    TDxPixelFormat format;
};

// Capability words of the drawing device, each rendered as its group of flags.
struct TDxDevice {
    uint32_t deviceCaps = 0;
    uint32_t miscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t blendCaps = 0;
};

// "DDPF_RGB: Bits: n (R:..) (G:..) (B:..) (A:..)" and a line per further flag.
TString DxPixelFormatText(const TDxPixelFormat& format);
// One line per set capability bit.
TString DxSurfaceCapsText(uint32_t caps);
// "DDSURFACE: (WxH) Format: ..." then one line per valid member and the capability lines.
TString DxSurfaceText(const TDxSurface& surface);
// Each capability group headed by its member name, then one line per set flag.
TString DxDeviceText(const TDxDevice& device);
