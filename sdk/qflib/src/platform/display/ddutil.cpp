// Display diagnostics.
#include "ddutil.h"

#include <cstddef>
#include <iterator>

#include "debug.h"
#include "enginehub.h"

namespace {

// One row of the lookup in DxErrorName, which compares the code for equality and takes the first
// row that fits.
struct TErrorText {
    sys::DisplayResult code;
    const char* text;
};

// Our own one-sentence descriptions, each ending with ". ".
constexpr TErrorText kErrorTexts[] = {
    {sys::kResultOk, "The call succeeded. "},
    {sys::kResultFalse, "The call succeeded but had nothing to do. "},
    {sys::kErrUnsupported, "The device does not support this operation. "},
    {sys::kErrNoInterface, "The object does not offer the requested interface. "},
    {sys::kErrInvalidPointer, "A pointer argument was null or the object has no surface to work on. "},
    {sys::kErrGeneric, "The device reported a failure without naming a cause. "},
    {sys::kErrOutOfMemory, "There was not enough system memory for the operation. "},
    {sys::kErrInvalidParams, "One or more arguments were out of range. "},
    {sys::kErrInvalidObject, "The object passed was not made by this device. "},
    {sys::kErrInvalidPixelFormat, "The pixel format cannot be used for this surface. "},
    {sys::kErrInvalidRect, "The rectangle lies outside the surface or is inverted. "},
    {sys::kErrOutOfVideoMemory, "There was not enough display memory for the surface. "},
    {sys::kErrSurfaceBusy, "The surface is in use by another operation. "},
    {sys::kErrSurfaceLost, "The surface memory was lost and must be restored before use. "},
    {sys::kErrNoExclusiveMode, "The operation needs exclusive use of the display. "},
    {sys::kErrNotFound, "The requested item was not found. "},
    {sys::kErrWasStillDrawing, "The previous copy to or from this surface has not finished. "},
    {sys::kErrExclusiveModeAlreadySet, "Another program already has exclusive use of the display. "},
    {sys::kErrNotLocked, "The surface was not locked. "},
    {sys::kErrWrongMode, "The surface was made in another display mode and cannot be restored. "},
    {sys::MakeResult(0x88760028u), "The operation is not available at this moment. "},
    {sys::MakeResult(0x8876023Cu), "The surface has no palette attached. "},
    {sys::kErrSceneInScene, "A scene was begun while one was already in progress. "},
    {sys::kErrSceneNotInScene, "The operation needs a scene in progress. "},
    {sys::kErrSceneBeginFailed, "The scene could not be begun. "},
    {sys::kErrSceneEndFailed, "Scene rendering could not be completed. "},
    {sys::kErrSoundAllocated, "The sound device is in use by another program. "},
    {sys::kErrSoundNoDriver, "No sound output device is available. "},
    {sys::kErrSoundBufferLost, "The sound buffer memory was lost and must be restored. "},
};

// One row of a flag table. AppendFlagLines prints name and text when the bit is set in the
// examined word.
struct TFlagText {
    uint32_t bit;
    const char* name;
    const char* text;
};

// Rows print in table order. The RGB and alpha-pixel flags are absent because DxPixelFormatText
// writes them itself, next to the masks they belong to.
constexpr TFlagText kPixelFlags[] = {
    {kDxPixelAlphaOnly, "DDPF_ALPHA", "The surface holds alpha values only."},
    {kDxPixelFourCc, "DDPF_FOURCC", "A four-character code names the format."},
    {kDxPixelPalette8, "DDPF_PALETTEINDEXED8", "Pixels are 8-bit indices into a palette."},
    {kDxPixelZBuffer, "DDPF_ZBUFFER", "Pixels hold depth values."},
};

// A capability bit without a row here leaves no trace in the text, so a new flag needs its own row
// to show up.
constexpr TFlagText kSurfaceCaps[] = {
    {kDxSurfaceBackBuffer, "DDSCAPS_BACKBUFFER", "The surface is the back buffer of a flipping chain."},
    {kDxSurfaceFlip, "DDSCAPS_FLIP", "The surface belongs to a flipping chain."},
    {kDxSurfaceFrontBuffer, "DDSCAPS_FRONTBUFFER", "The surface is the front buffer of a flipping chain."},
    {kDxSurfaceOffscreen, "DDSCAPS_OFFSCREENPLAIN", "The surface is a plain off-screen surface."},
    {kDxSurfacePrimary, "DDSCAPS_PRIMARYSURFACE", "The surface is what the screen shows."},
    {kDxSurfaceSystemMemory, "DDSCAPS_SYSTEMMEMORY", "The surface lives in system memory."},
    {kDxSurfaceTexture, "DDSCAPS_TEXTURE", "The surface can be drawn as a texture."},
    {kDxSurface3dDevice, "DDSCAPS_3DDEVICE", "The surface can be a drawing target."},
    {kDxSurfaceVideoMemory, "DDSCAPS_VIDEOMEMORY", "The surface lives in display memory."},
    {kDxSurfaceZBuffer, "DDSCAPS_ZBUFFER", "The surface holds depth values."},
    {kDxSurfaceMipmap, "DDSCAPS_MIPMAP", "The surface is one level of a mipmap chain."},
};

// Pairs a heading with a pointer to member, so one loop can read each capability word of a
// TDxDevice without naming the fields.
struct TDeviceGroup {
    const char* member;
    uint32_t TDxDevice::*word;
};

constexpr TDeviceGroup kDeviceGroups[] = {
    {"dwDevCaps", &TDxDevice::deviceCaps},    {"dwMiscCaps", &TDxDevice::miscCaps},
    {"dwRasterCaps", &TDxDevice::rasterCaps}, {"dwTextureCaps", &TDxDevice::textureCaps},
    {"dwBlendCaps", &TDxDevice::blendCaps},
};

// Adds to the end of out and keeps what is already there. Bits that match no row are skipped, and
// a zero word adds nothing.
void AppendFlagLines(TString& out, uint32_t bits, const TFlagText* table, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (bits & table[i].bit) out += TString::FormatString("%s: %s\n", table[i].name, table[i].text);
    }
}

} // namespace

// The returned text is a string constant: it stays valid for the whole run and must not be freed.
// An unlisted code gives the fallback rather than null, so callers can print the result directly.
const char* DxErrorName(sys::DisplayResult code)
{
    for (const TErrorText& entry : kErrorTexts) {
        if (entry.code == code) return entry.text;
    }
    return "Unknown Error Code";
}

// Besides logging, running out of video memory is reported to the hub, if there is one, so the
// call has an effect beyond the log. Other codes are only logged.
void DxLogError(sys::DisplayResult code, const char* file, int line)
{
    if (code == sys::kErrOutOfVideoMemory) {
        if (TEngineHub* platform = GetHub()) platform->TagOutOfVideoMemory();
    }
    // A null file becomes an empty string because %s needs a valid pointer.
    DebugLog("DX Error: %s, File %s, Line %d", DxErrorName(code), file ? file : "", line);
}

// Builds one summary line, then a line for each known flag, then the values that belong to certain
// flags. A 32-bit RGB format with the usual masks starts "DDPF_RGB: Bits: 32 (R:00ff0000)
// (G:0000ff00) (B:000000ff)".
TString DxPixelFormatText(const TDxPixelFormat& format)
{
    TString out;
    if (format.flags & kDxPixelRgb) out += TString("DDPF_RGB: ");
    out += TString::FormatString("Bits: %d ", format.bitCount);
    // Pixels of a palette format are indices, so channel masks would say nothing about them.
    if (!(format.flags & kDxPixelPalette8)) {
        out += TString::FormatString("(R:%08x) (G:%08x) (B:%08x) ", format.redMask, format.greenMask, format.blueMask);
    }
    if (format.flags & kDxPixelAlphaPixels) out += TString::FormatString("(A:%08x)", format.alphaMask);
    out += TString("\n");
    AppendFlagLines(out, format.flags, kPixelFlags, std::size(kPixelFlags));
    // The table above has already described this flag; this second line adds the depth. The
    // four-character code below is handled the same way.
    if (format.flags & kDxPixelAlphaOnly)
        out += TString::FormatString("DDPF_ALPHA: dwAlphaBitDepth: %d\n", format.alphaBitDepth);
    if (format.flags & kDxPixelFourCc) {
        // The lowest byte is the first character: 0x31545844 gives 'D', 'X', 'T', '1'. The fifth
        // element ends the string for %s, and a zero byte inside the code would end it sooner.
        char code[5] = {static_cast<char>(format.fourCc), static_cast<char>(format.fourCc >> 8),
                        static_cast<char>(format.fourCc >> 16), static_cast<char>(format.fourCc >> 24), 0};
        out += TString::FormatString("dwFourCC: %s\n", code);
    }
    return out;
}

// Without a known capability the result is an empty string, so DxSurfaceText can append it as it
// is.
TString DxSurfaceCapsText(uint32_t caps)
{
    TString out;
    AppendFlagLines(out, caps, kSurfaceCaps, std::size(kSurfaceCaps));
    return out;
}

// Size and format are printed whatever the valid word says. The lines after them appear only when
// their bit in valid is set, so width and height can occur twice.
TString DxSurfaceText(const TDxSurface& surface)
{
    TString out = TString::FormatString("DDSURFACE: (%dx%d) ", surface.width, surface.height);
    out += TString("Format: ") + DxPixelFormatText(surface.format);
    if (surface.valid & kDxSurfaceHasWidth)
        out += TString::FormatString("The dwWidth member is valid. dwWidth: %d\n", surface.width);
    if (surface.valid & kDxSurfaceHasHeight)
        out += TString::FormatString("The dwHeight member is valid. dwHeight: %d\n", surface.height);
    if (surface.valid & kDxSurfaceHasPitch)
        out += TString::FormatString("The lPitch member is valid. lPitch: %d\n", surface.pitch);
    if (surface.valid & kDxSurfaceHasBackBufferCount) {
        out += TString::FormatString("The dwBackBufferCount member is valid. dwBackBufferCount: %d\n",
                                     surface.backBufferCount);
    }
    if (surface.valid & kDxSurfaceHasColorKey) {
        out += TString::FormatString("The source colour key is valid. Key: %08x\n", surface.colorKey);
    }
    // The capability word is decoded only when marked as valid; otherwise its bits could describe
    // something the surface never stated.
    if (surface.valid & kDxSurfaceHasCaps) out += DxSurfaceCapsText(surface.caps);
    return out;
}

TString DxDeviceText(const TDxDevice& device)
{
    TString out;
    for (const TDeviceGroup& group : kDeviceGroups) {
        // Member access binds tighter than the pointer-to-member operator, so group.word is read
        // first and then applied to device.
        uint32_t word = device.*group.word;
        out += TString::FormatString("  %s \n", group.member);
        // Runs from the lowest bit to the highest. The unsigned 1u keeps the shift to bit 31
        // within the type and matches the %x format.
        for (int bit = 0; bit < 32; ++bit) {
            if (word & (1u << bit)) out += TString::FormatString("    0x%08x\n", 1u << bit);
        }
    }
    return out;
}
