// The drawable image of the engine: loaded from a PNG or JPEG file (with an optional second
// file giving its alpha), made blank, or made as a render target. Shared through shared
// pointers and cached in the asset registry; it survives display changes by dropping and
// rebuilding its device surface. The pixels and the drawing live in its texture data.
#pragma once
#include <cstdint>
#include <memory>

#include "asset.h"
#include "displayhandler.h"
#include "rect.h"
#include "tstring.h"

// Flags of TTexture::Get and GetMasked.
constexpr int kGetMipmaps = 1;
constexpr int kGetAlpha = 2;
constexpr int kGetNoAlpha = 4;

class TTexture : public TAsset {
public:
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TTexture::ClassId); }

    // Asks the display handler for texture data; a texture without a handler has none and draws nothing.
    TTexture();
    // True for TTexture's identifier and TAsset's.
    bool IsKindOf(TAssetClassId id) const override;
    // A blank or render-target texture removes its registry key; then the data is deleted.
    ~TTexture() override;
    // Gives back the device surface.
    void ReleaseDeviceObjects() override;
    // Rebuilds the surface from the file names, or blank at the stored size.
    void Restore() override;

    // Draws centred on the position (or with its top-left at position - anchor x scale),
    // scaled, rotated (radians, clockwise) and flipped (kFlipHorizontal, kFlipVertical).
    // A negative alpha draws with |alpha| and ignores the image's own alpha. Only inside Begin2d/End2d.
    virtual void DrawSprite(const TVector2* position, float alpha, float scale, float rotation, const TVector2* anchor,
                            int flip);
    virtual void DrawSprite(TVector2 position, float alpha, float scale, float rotation, int flip);
    // Draws with its top-left at (x, y), uniformly scaled; with a source rectangle only that part,
    // placed at (x, y). Only inside Begin2d/End2d.
    virtual void Draw(float x, float y, float alpha, float scale, const TRect* source);
    // Copies pixels without blending to (x, y) of the target, or of the current render target
    // when empty. Only inside Begin2d/End2d.
    virtual void DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target);

    // A loaded texture (kGet* flags; without kGetAlpha or kGetNoAlpha the file decides), empty on failure.
    static std::shared_ptr<TTexture> Get(const TString& name, int flags);
    // A texture whose alpha comes from the red channel of a second image.
    static std::shared_ptr<TTexture> GetMasked(const TString& name, const TString& maskName, int flags);
    // A plain off-screen surface, drawn by copying.
    static std::shared_ptr<TTexture> GetSimple(const TString& name);
    // A blank texture of the size.
    static std::shared_ptr<TTexture> Create(int width, int height, bool alpha);
    // A blank surface that can be drawn into (BeginRenderTarget).
    static std::shared_ptr<TTexture> CreateRenderTarget(int width, int height);

    // The image's size (not the padded surface's); 0 without data.
    int GetWidth() const;
    int GetHeight() const;
    // Fills the surface with zero.
    void Clear();
    // Made as a plain off-screen surface (image windows then use DrawFast).
    bool IsSimple() const;
    // Every texel is opaque: drawn at full alpha it hides whatever lies under it.
    bool IsOpaque() const;
    // Changes whenever the device surface is given back or rebuilt, so that a picture drawn
    // into a render target knows it must be drawn again.
    uint32_t GetDeviceGeneration() const { return mDeviceGeneration; }
    // The colour file name, ".", the alpha file name.
    TString GetName() const;
    // The registry key of a blank or render-target texture: "%x:tex:r" of its serial number.
    TString GetBlankKey() const;

    TTextureData* mData = nullptr;  // owned

private:
    // The texture cached under the key, else a new one registered under it and loaded.
    static std::shared_ptr<TTexture> LoadCached(const TString& key, uint8_t flags, const TString& name,
                                                const TString& maskName);
    // Registers a blank texture under its own key, sets the flags and makes the surface.
    static std::shared_ptr<TTexture> MakeBlank(int width, int height, uint8_t flags);
    // Logs the assertion and returns false outside the 2D bracket.
    bool CheckIn2d(const char* what) const;

    uint32_t mSerial;  // stands for the object's address in its key
    uint32_t mDeviceGeneration = 0;
};

// The loader TAssetMap::Add tries first: TTexture::Get (name, 0).
std::shared_ptr<TAsset> LoadTextureAsset(const TString& name);
