// The one seam between the engine and the graphics device: the display handler and the
// per-texture data it makes. Everything above draws only through these and through TTexture.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "rect.h"
#include "tstring.h"

class TTexture;

// Colour as four floats in 0..1.
struct TColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct TVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct TVector2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A point in whole display pixels.
struct TIntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Row-major 4 x 4 matrix; row vectors are multiplied from the left.
struct TMatrix {
    float m[4][4] = {};
};

// 2 x 2 transform of a sprite (animated textures).
struct TMatrix2 {
    float m[2][2] = {};
};

struct TMaterial {
    TColor diffuse;
    TColor ambient;
    TColor specular;
    TColor emissive;
    float power = 0.0f;
};

constexpr int kLightDirectional = 0;
constexpr int kLightPoint = 1;
constexpr int kLightSpot = 2;

struct TLight {
    int kind = kLightDirectional;
    TColor diffuse;
    TColor specular;
    TColor ambient;
    TVector3 position;
    TVector3 direction;
    float range = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float innerCone = 0.0f;
    float outerCone = 0.0f;
};

// Vertices in a flexible vertex format (the format code gives the layout).
struct TVertexData {
    uint32_t format = 0;
    const void* vertices = nullptr;
    int count = 0;
};

// Texture flag bits kept in TTextureData::mFlags.
constexpr uint8_t kTextureRenderTarget = 0x01;
constexpr uint8_t kTextureAlpha = 0x02;
constexpr uint8_t kTextureAlphaFromFile = 0x04;
constexpr uint8_t kTextureMipmaps = 0x08;
constexpr uint8_t kTextureSimple = 0x10;
constexpr uint8_t kTextureSlow = 0x20;
constexpr uint8_t kTextureFlagMask = 0x3F;

// Sprite flip flags.
constexpr int kFlipHorizontal = 1;
constexpr int kFlipVertical = 2;

// The device surface behind one texture. The display handler makes it; the texture owns it.
class TTextureData {
public:
    virtual ~TTextureData() = default;

    // Gives back the device surface.
    virtual void ReleaseSurface() = 0;
    // Rebuilds the surface: reloads its images or makes it blank again.
    virtual bool Restore() = 0;
    // Loads the colour image and, when alphaFile is not empty, the image that gives the alpha.
    virtual bool Load(const TString& colorFile, const TString& alphaFile) = 0;
    // Makes a blank surface of the given size.
    virtual bool CreateSurface(int width, int height) = 0;
    // Copies pixels to (x, y) of the target texture, or of the current render target when empty.
    virtual void DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target) = 0;
    // Draws as a textured quad clipped to the source rectangle (the whole image when null).
    virtual void Draw(float x, float y, float alpha, float scale, const TRect* source) = 0;
    // Draws rotated and scaled about the anchor (the centre when null), flipped by kFlip* bits.
    virtual void DrawSprite(const TVector2& position, float alpha, float scale, float rotation, const TVector2* anchor,
                            int flip, const TMatrix2* transform) = 0;
    // Fills the surface with zero.
    virtual void Clear() = 0;
    // Every texel of the surface is opaque (drawing it hides whatever lies under it).
    virtual bool IsOpaque() const { return false; }

    TString mColorFile; // empty for a blank texture
    TString mAlphaFile; // empty when the alpha comes from the colour image or there is none
    int32_t mWidth = 0; // the image's size, not the surface's padded size
    int32_t mHeight = 0;
    uint8_t mFlags = 0; // kTexture* bits, all clear at construction
};

// Primitive kinds of DrawPrimitive.
constexpr int kPrimitivePointList = 1;
constexpr int kPrimitiveLineList = 2;
constexpr int kPrimitiveLineStrip = 3;
constexpr int kPrimitiveTriangleList = 4;
constexpr int kPrimitiveTriangleStrip = 5;
constexpr int kPrimitiveTriangleFan = 6;

// Shade and cull kinds.
constexpr int kShadeGouraud = 2;
constexpr int kCullClockwise = 2;
constexpr int kCullCounterClockwise = 3;

// The abstract display. The platform holds exactly one. Calling order: SetDisplay once; per
// frame BeginDraw, and only when it succeeds Begin2d, drawing, End2d, EndDraw(true).
class TDisplayHandler {
public:
    virtual ~TDisplayHandler() = default;

    // Ray and triangle test; on a hit fills the distance along the ray and the hit point.
    virtual bool IntersectTriangle(const TVector3& origin, const TVector3& direction, const TVector3& v0,
                                   const TVector3& v1, const TVector3& v2, float* distance, TVector3* hit) = 0;
    // Binds the texture's surface (or none) to stage 0, only while ready.
    virtual void SetTexture(const std::shared_ptr<TTexture>& texture) = 0;
    virtual void SetMaterial(const TMaterial& material) = 0;
    // Sets and switches on light number index; null switches it off.
    virtual void SetLight(int index, const TLight* light) = 0;
    // Device states for textured 2D quads.
    virtual bool Begin2d() = 0;
    // Unbinds the texture of stage 0.
    virtual void End2d() = 0;
    virtual bool Begin3d() = 0;
    virtual void End3d() = 0;
    // Sets up or changes the display mode.
    virtual bool SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow) = 0;
    virtual void GetDisplay(int* width, int* height, bool* fullscreen) = 0;
    // Switches between windowed and full screen at the current size.
    virtual bool SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() = 0;
    // Starts a frame; false when nothing may be drawn.
    virtual bool BeginDraw(bool copyFront) = 0;
    // Ends the frame and presents it when asked.
    virtual void EndDraw(bool present) = 0;
    // The frame being drawn changes only these rectangles (logical pixels); see TEngineHub.
    virtual void SetChangedArea(const std::vector<TRect>& rects) { (void)rects; }
    // Copies a rectangle of the back buffer to the front buffer, waiting.
    virtual void PresentRect(const TRect& destination, const TRect& source) = 0;
    // Fills a rectangle of the target (the current render target when empty) with a colour.
    virtual void FillRect(int left, int top, int right, int bottom, const TColor& color,
                          const std::shared_ptr<TTexture>& target) = 0;
    // Sets the clip rectangle for drawing.
    virtual void SetViewport(int left, int top, int right, int bottom) = 0;
    virtual void GetViewport(int* left, int* top, int* right, int* bottom) = 0;
    // Saves the current viewport, then SetViewport.
    virtual void PushViewport(int left, int top, int right, int bottom) = 0;
    virtual void DrawPrimitive(int kind, const TVertexData& vertices)
    {
        (void)kind;
        (void)vertices;
    }
    virtual void DrawIndexedPrimitive(int kind, const TVertexData& vertices, const uint16_t* indices, int indexCount)
    {
        (void)kind;
        (void)vertices;
        (void)indices;
        (void)indexCount;
    }
    // Restores the last saved viewport.
    virtual void PopViewport() = 0;
    // Redirects drawing into a render-target texture; pairs nest inside one frame.
    virtual bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture) = 0;
    // Returns drawing to the previous target.
    virtual void EndRenderTarget() = 0;
    // No render-target texture is active.
    virtual bool IsDrawingToScreen() = 0;
    // A working device exists and no restore is pending.
    virtual bool IsReady() = 0;
    // The last page flip has completed.
    virtual bool IsFlipDone() = 0;
    // Marks the display for recovery.
    virtual void RequestRestore() = 0;
    // Video memory ran out: switch to 16 bits per pixel and recover.
    virtual void TagOutOfVideoMemory() = 0;
    // Recovers lost surfaces or re-creates the display.
    virtual void Restore() = 0;
    // kShadeGouraud, else flat.
    virtual void SetShadeMode(int kind) = 0;
    virtual void SetWorldTransform(const TMatrix& matrix) = 0;
    virtual void SetViewTransform(const TMatrix& matrix) = 0;
    virtual void SetProjectionTransform(const TMatrix& matrix) = 0;
    // One of five fixed blending set-ups, 0 to 4.
    virtual void SetBlendMode(int kind) = 0;
    virtual void SetZWrite(bool on) = 0;
    virtual void SetZEnable(bool on) = 0;
    // View matrix from an eye looking at a target.
    virtual void SetLookAt(const TVector3& eye, const TVector3& target, const TVector3& up) = 0;
    // Projection matrix; aspect 0 means viewport height / width.
    virtual void SetPerspective(float zNear, float zFar, float fieldOfView, float aspect) = 0;
    // Orthographic projection over the viewport size.
    virtual void SetOrtho(float zNear, float zFar) = 0;
    virtual void GetWorldTransform(TMatrix* matrix) = 0;
    virtual void GetViewTransform(TMatrix* matrix) = 0;
    virtual void GetProjectionTransform(TMatrix* matrix) = 0;
    // kCullClockwise, kCullCounterClockwise, else none.
    virtual void SetCullMode(int kind) = 0;
    virtual void SetAmbient(const TColor& color) = 0;
    // Takes the software cursor off the screen.
    virtual void EraseMouseCursor() = 0;
    // Moves the software cursor ((-1, -1) follows the system pointer); returns the pointer
    // position, or (-1, -1) for a follow call without a cursor image or while inactive.
    virtual TIntPoint UpdateMouseCursor(int x, int y) = 0;
    // Re-reads the window's screen rectangle.
    virtual void UpdateDisplayBounds() = 0;
    // Pointer position in display coordinates.
    virtual TIntPoint GetMousePosition() = 0;
    // A software cursor image is set (the system pointer is then hidden).
    virtual bool HasCursorImage() = 0;
    // Sets the software cursor image (empty for none) and its hot spot.
    virtual bool SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY) = 0;
    // The device accepts only square textures.
    virtual bool NeedsSquareTextures() = 0;
    // A new texture data object; the caller owns it.
    virtual TTextureData* CreateTextureData() = 0;
};
