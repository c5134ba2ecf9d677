// The texture data of the display handler: reads the image files, makes the device surface,
// uploads the pixels, rebuilds the surface after a display change (dxtexturedata.cpp), and
// draws it (dxtexturedraw.cpp).
#pragma once
#include <cstdint>
#include <memory>

#include "displayhandler.h"
#include "sys/softdevice.h"

struct TDecodedImage;
class TTexture;

class TDxTextureData : public TTextureData {
public:
    TDxTextureData() = default;
    // Releases the surface (and a z-buffer attached to a render target).
    ~TDxTextureData() override;

    void ReleaseSurface() override;
    bool Restore() override;
    bool Load(const TString& colorFile, const TString& alphaFile) override;
    bool CreateSurface(int width, int height) override;
    void DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target) override;
    void Draw(float x, float y, float alpha, float scale, const TRect* source) override;
    void DrawSprite(const TVector2& position, float alpha, float scale, float rotation, const TVector2* anchor, int flip,
                    const TMatrix2* transform) override;
    void Clear() override;
    bool IsOpaque() const override { return mSurface && mSurface->IsOpaque(); }

    sys::TSurfacePtr mSurface;  // null while released
    int mMipLevels = 0;         // -1 (all levels) when made with mipmaps, else 0
    int32_t mSurfaceWidth = 0;  // the surface as made (power-of-two and square rules)
    int32_t mSurfaceHeight = 0;
    bool mMadeByLibrary = false;  // a texture surface filled as a whole; else packed pixel by pixel
    sys::TSurfacePtr mKept;       // a blank texture's pixels while its surface is released

private:
    // Repeats the image's last column and row into the padding beyond them.
    void ExtendEdges(int width, int height);
    // Load with the options already taken off the name; a name without extension tries .jpg, then .png.
    // recordedName is what Restore loads again.
    bool LoadNamed(const TString& name, const TString& alphaFile, const TString& recordedName);
    // Decodes the found file by its name (".png" or ".jpg"); false for neither.
    static bool DecodeFile(const TString& path, TDecodedImage& out, bool* isPng);
    // Copies the image buffer onto the surface.
    void Upload(const TDecodedImage& image);
    // Counts the surface in the display's texture bytes (sign +1 or -1).
    void CountBytes(int sign) const;
};

// The surface of the texture's data when this display made it, else null (a texture made by
// another display handler, or none).
sys::TSurfacePtr DxSurfaceOf(const std::shared_ptr<TTexture>& texture);

// Packs an 8-bit pixel into a surface format: each channel's field is (-(c x mask)) AND mask,
// the component first cut to the mask's width in 15- and 16-bit formats; the alpha field is
// the pixel's alpha with the alpha flag, else all its bits.
uint32_t PackPixel(const sys::TPixelFormatDesc& format, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha,
                   bool useAlpha);
