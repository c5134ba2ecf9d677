// Texture surfaces and image loading.
#include "platform/display/dxtexturedata.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ddutil.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "platform/display/dxdisplayhandler.h"
#include "platform/display/imageload.h"
#include "sys/path.h"
#include "texture.h"

namespace {

// Turns image files into device surfaces, and keeps those surfaces and the display's texture byte
// total in step as they are released and rebuilt. Load takes the options off the name and
// LoadNamed finds and decodes the file, merges a separate alpha mask, calls CreateSurface and then
// Upload. The option bits in mFlags steer both: they pick the surface's format and caps, and
// decide whether alpha is kept. Each successful load records its file names, which Restore loads
// again; a texture with no colour file gets its pixels back from mKept. CountBytes must run while
// mSurface is still set, so it comes before each reset and after each creation.
bool Contains(const TString& text, const char* part)
{
    return std::strstr(text.CStr(), part) != nullptr;
}

// The name cut at the last '?', with the option flags found after it.
TString StripOptions(const TString& name, uint8_t* flags)
{
    const char* text = name.CStr();
    // Cutting at the last mark keeps earlier ones in the name: "a?b?slow" gives "a?b" and the slow
    // flag.
    const char* mark = std::strrchr(text, '?');
    if (!mark)
        return name;
    const char* options = mark + 1;
    if (flags) {
        // Options are found as substrings, so "a.png?slow,rt" sets two flags whatever the
        // separator. Flags are only added, so bits the caller set beforehand survive.
        if (std::strstr(options, "slow"))
            *flags |= kTextureSlow;
        if (std::strstr(options, "simple"))
            *flags |= kTextureSimple;
        if (std::strstr(options, "rt"))
            *flags |= kTextureRenderTarget;
        if (std::strstr(options, "alpha"))
            *flags |= kTextureAlpha;
    }
    return TString(text, static_cast<int>(mark - text));
}

// Moves a component into its mask's field without computing a shift. A contiguous mask is 2^k -
// 2^j, so -(c x mask) is c x 2^j minus a multiple of 2^k, and the AND drops that multiple. With c
// = 0x80 and mask 0x00FF0000 the product is 0x7F800000, its negation ends in 0x80800000, and the
// result is 0x00800000.
uint32_t PackChannel(uint32_t component, uint32_t mask, int bits)
{
    if (mask == 0)
        return 0;
    // A field narrower than eight bits keeps the component's high bits: for mask 0xF800 the shift
    // is 8 - 5 = 3, so 0xFF becomes 31 and fills the field.
    if (bits == 15 || bits == 16)
        component >>= 8 - std::popcount(mask);
    return static_cast<uint32_t>((0 - static_cast<uint64_t>(component) * mask) & mask);
}

} // namespace

sys::TSurfacePtr DxSurfaceOf(const std::shared_ptr<TTexture>& texture)
{
    const auto* data = texture ? dynamic_cast<const TDxTextureData*>(texture->mData) : nullptr;
    return data ? data->mSurface : nullptr;
}

uint32_t PackPixel(const sys::TPixelFormatDesc& format, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha,
                   bool useAlpha)
{
    uint32_t value = PackChannel(blue, format.blueMask, format.bits) | PackChannel(green, format.greenMask, format.bits) |
                     PackChannel(red, format.redMask, format.bits);
    // Without useAlpha the whole alpha field is set, so the pixel is opaque; a format with no
    // alpha mask gets nothing added.
    value |= useAlpha ? PackChannel(alpha, format.alphaMask, format.bits) : format.alphaMask;
    return value;
}

TDxTextureData::~TDxTextureData()
{
    if (!mSurface)
        return;
    mSurface->Attach(nullptr);
    CountBytes(-1);
    mSurface.reset();
}

void TDxTextureData::CountBytes(int sign) const
{
    TDxDisplayHandler* handler = GetDxDisplayHandler();
    // The sign is widened to 64 bits before the multiplication, so large surfaces do not overflow
    // an int. A surface of 256 rows with a pitch of 1024 bytes counts as 262144.
    if (handler && mSurface)
        handler->mData->mTextureBytes += sign * static_cast<int64_t>(mSurface->Height()) * mSurface->PitchBytes();
}

void TDxTextureData::ReleaseSurface()
{
    // A second release stops here, so it cannot overwrite the pixels already held in mKept.
    if (!mSurface)
        return;
    CountBytes(-1);
    // A blank texture has no file to reload from: its pixels wait for the restore.
    if (mColorFile.IsEmpty())
        mKept = mSurface;
    mSurface.reset();
}

bool TDxTextureData::Restore()
{
    if (mColorFile.IsEmpty()) {
        const sys::TSurfacePtr kept = std::move(mKept);
        if (CreateSurface(mWidth, mHeight)) {
            if (kept)
                sys::CopyRect(*mSurface, 0, 0, *kept, nullptr);
            return true;
        }
        DebugLog("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", mWidth, mHeight, mSurfaceWidth,
                 mSurfaceHeight);
    } else if (mAlphaFile.IsEmpty()) {
        if (Load(mColorFile, TString()))
            return true;
        DebugLog("TDxTextureData::Restore: Failed to restore from file %s.", mColorFile.CStr());
    } else {
        if (Load(mColorFile, mAlphaFile))
            return true;
        DebugLog("TDxTextureData::Restore: Failed to restore from file %s and %s.", mColorFile.CStr(), mAlphaFile.CStr());
    }
    if (TDisplayHandler* handler = DisplayEnvironment().GetDisplayHandler())
        handler->RequestRestore();
    return false;
}

bool TDxTextureData::DecodeFile(const TString& path, TDecodedImage& out, bool* isPng)
{
    const std::string native = sys::NativePath(path.CStr());
    // The type comes from a case-sensitive search of the whole path, with .png tested first. When
    // neither is found, isPng is left as the caller set it.
    if (Contains(path, ".png")) {
        *isPng = true;
        return LoadPngFile(native, out);
    }
    if (Contains(path, ".jpg")) {
        *isPng = false;
        return LoadJpegImage(native, out);
    }
    return false;
}

bool TDxTextureData::Load(const TString& colorFile, const TString& alphaFile)
{
    // Options are read once: a name is never cut again at an earlier '?'.
    return LoadNamed(StripOptions(colorFile, &mFlags), alphaFile, colorFile);
}

bool TDxTextureData::LoadNamed(const TString& name, const TString& alphaFile, const TString& recordedName)
{
    const TDisplayEnvironment& env = DisplayEnvironment();
    const TString path = env.FindFile(name.CStr());
    if (path.IsEmpty()) {
        // Ends the recursion: a name that already carries an extension gets no other one. "ship"
        // is tried as "ship.jpg", then "ship.png", and each of those fails here if not found.
        if (Contains(name, ".png") || Contains(name, ".jpg"))
            return false;
        const TString jpeg = name + TString(".jpg"), png = name + TString(".png");
        return LoadNamed(jpeg, alphaFile, jpeg) || LoadNamed(png, alphaFile, png);
    }
    TDecodedImage image;
    bool isPng = false;
    if (!DecodeFile(path, image, &isPng))
        return false;
    // A PNG decides the alpha flag itself when asked to, while a JPEG leaves it alone. This has to
    // precede CreateSurface, which picks the pixel format from that flag.
    if (isPng && (mFlags & kTextureAlphaFromFile)) {
        mFlags = static_cast<uint8_t>(image.hasAlpha ? (mFlags | kTextureAlpha) : (mFlags & ~kTextureAlpha));
    }

    if (!alphaFile.IsEmpty()) {
        const TString alphaPath = env.FindFile(alphaFile.CStr());
        if (alphaPath.IsEmpty()) {
            if (Contains(alphaFile, ".png") || Contains(alphaFile, ".jpg"))
                return false;
            // Starts over with the path already found, so the colour image is decoded again.
            // Options missing from that path are not lost, since Load has put them in mFlags.
            return LoadNamed(path, alphaFile + TString(".jpg"), path) ||
                   LoadNamed(path, alphaFile + TString(".png"), path);
        }
        TDecodedImage mask;
        bool maskIsPng = false;
        if (!DecodeFile(alphaPath, mask, &maskIsPng))
            return false;
        // A mask of another padded side does not fit: the colour image keeps its own alpha.
        if (mask.side == image.side) {
            // The mask's red channel becomes the alpha: pixel 0xFF102030 with mask 0xFF808080
            // gives 0x80102030. Equal sides mean equal row lengths, so index i is the same texel
            // in both buffers.
            for (size_t i = 0; i < image.pixels.size(); ++i)
                image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | (mask.pixels[i] & 0x00FF0000u) << 8;
        }
    }

    TDxDisplayHandler* handler = GetDxDisplayHandler();
    const bool square = handler && handler->NeedsSquareTextures();
    // The width is the padded side, but the height need only cover the image: 40 rows with a side
    // of 128 make a 128x64 surface, or 128x128 on a device that needs squares.
    const int surfaceHeight = square ? image.side : NextPowerOfTwo(image.height);
    if (!CreateSurface(image.side, surfaceHeight))
        return false;
    // CreateSurface has just set these to the surface's size, so the image's own size must be
    // stored after it. Drawing relies on the difference to leave out the padding.
    mWidth = image.width;
    mHeight = image.height;
    Upload(image);
    if (!alphaFile.IsEmpty())
        mAlphaFile = alphaFile;
    mColorFile = recordedName;
    return true;
}

void TDxTextureData::Upload(const TDecodedImage& image)
{
    if (!mSurface)
        return;
    const bool alpha = (mFlags & kTextureAlpha) != 0 && mSurface->HasAlpha();
    // A library surface takes the padding too, an engine-made one just the image; either way the
    // surface's own size is the limit, as it may be lower than the buffer's side.
    const int rows = std::min(mSurface->Height(), mMadeByLibrary ? image.side : image.height);
    const int columns = std::min(mSurface->Width(), mMadeByLibrary ? image.side : image.width);
    const sys::TPixelFormatDesc format = mSurface->FormatDesc();
    for (int y = 0; y < rows; ++y) {
        // Rows in the buffer are image.side pixels apart, not image.width.
        const uint32_t* src = image.pixels.data() + static_cast<size_t>(y) * image.side;
        uint32_t* dst = mSurface->Row(y);
        if (mMadeByLibrary) {
            // The whole buffer, as 0xAARRGGBB; surfaces without alpha read as opaque.
            for (int x = 0; x < columns; ++x)
                dst[x] = alpha ? src[x] : (src[x] | 0xFF000000u);
            continue;
        }
        for (int x = 0; x < columns; ++x) {
            const uint32_t p = src[x];
            dst[x] = PackPixel(format, static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                               static_cast<uint8_t>(p >> 24), alpha);
        }
    }
    // The edges go in before the mip chain is built, so the smaller levels are made from them as
    // well.
    ExtendEdges(image.width, image.height);
    if (mMipLevels == -1)
        mSurface->BuildMipChain();
    // An image without a transparent texel draws without blending.
    mSurface->CheckOpaque();
}

void TDxTextureData::ExtendEdges(int width, int height)
{
    // Filtered drawing reads one texel past the image's last column and row: they repeat the
    // edge there, so a scaled image does not fade into the padding around it.
    const int w = std::min(width, mSurface->Width()), h = std::min(height, mSurface->Height());
    if (w <= 0 || h <= 0)
        return;
    if (w < mSurface->Width())
        for (int y = 0; y < h; ++y)
            mSurface->Row(y)[w] = mSurface->Row(y)[w - 1];
    if (h < mSurface->Height()) {
        // Columns are extended first, so copying w + 1 texels also fills the corner. A 100x40
        // image on a 128x64 surface gets column 100 from column 99, then row 40 from row 39,
        // columns 0 to 100.
        const int copy = std::min(w + 1, mSurface->Width());
        std::copy(mSurface->Row(h - 1), mSurface->Row(h - 1) + copy, mSurface->Row(h));
    }
}

bool TDxTextureData::CreateSurface(int width, int height)
{
    TDxDisplayHandler* handler = GetDxDisplayHandler();
    // Unequal sides are rounded up and the larger one wins: 200x50 becomes 256x64, then 256x256.
    // Simple surfaces keep the size asked for.
    if ((mFlags & kTextureSimple) == 0 && handler && handler->NeedsSquareTextures() && width != height) {
        width = std::max(2, NextPowerOfTwo(width));
        height = std::max(2, NextPowerOfTwo(height));
        width = height = std::max(width, height);
    }
    if (!handler || !handler->mData->mDevice)
        return false;
    // The old surface goes only once a device is known to exist; without one, the call fails and
    // leaves it in place.
    if (mSurface) {
        CountBytes(-1);
        mSurface.reset();
    }
    const bool alpha = (mFlags & kTextureAlpha) != 0;
    const bool engineMade = (mFlags & (kTextureRenderTarget | kTextureSimple)) != 0;
    uint32_t caps = 0;
    if (engineMade) {
        caps = (mFlags & kTextureSimple) ? sys::kSurfaceOffscreen : sys::kSurfaceTexture;
        if (mFlags & kTextureRenderTarget)
            caps |= sys::kSurfaceRenderTarget;
        // The slow flag has an effect only together with the simple flag.
        if ((mFlags & kTextureSimple) && (mFlags & kTextureSlow))
            caps |= sys::kSurfaceSystemMemory;
    } else {
        caps = sys::kSurfaceTexture;
    }
    // Every surface of this device keeps 32-bit pixels; the format only says whether alpha counts.
    mSurface = sys::TSurface::Create(width, height, alpha ? sys::TPixelFormat::kArgb8888 : sys::TPixelFormat::kXrgb8888,
                                     caps);
    if (!mSurface) {
        DX_LOG_ERROR(sys::kErrOutOfMemory);
        DebugLog("TDxTextureData::CreateSurface: failed for %dx%d", width, height);
        return false;
    }
    // Upload reads both fields: the first selects whole-buffer copying over PackPixel, and -1 in
    // the second makes it build the mip chain.
    mMadeByLibrary = !engineMade;
    mMipLevels = !engineMade && (mFlags & kTextureMipmaps) ? -1 : 0;
    mSurfaceWidth = mSurface->Width();
    mSurfaceHeight = mSurface->Height();
    CountBytes(+1);
    mWidth = width;
    mHeight = height;
    return true;
}

void TDxTextureData::Clear()
{
    if (!mSurface)
        return;
    sys::DisplayResult hr = sys::ColorFill(*mSurface, nullptr, 0);
    // A lost surface is restored and filled once more; if that fails too, the second result is the
    // one logged below.
    if (hr == sys::kErrSurfaceLost) {
        const sys::DisplayResult restored = mSurface->Restore();
        if (sys::Failed(restored))
            DX_LOG_ERROR(restored);
        hr = sys::ColorFill(*mSurface, nullptr, 0);
    }
    if (sys::Failed(hr))
        DX_LOG_ERROR(hr);
    else if (mSurface->MipCount() > 1)
        mSurface->BuildMipChain();
}
