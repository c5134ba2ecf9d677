// The display handler over the software device: display set-up and device loss
// (dxdisplaymodes.cpp), viewports, render targets, fills and drawing states
// (dxdisplayhandler.cpp).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "displayhandler.h"
#include "platform/display/dxcontext.h"
#include "sys/softdevice.h"

// Vertex format of pre-transformed, coloured, textured vertices: position with reciprocal w,
// diffuse, specular, one texture coordinate pair.
constexpr uint32_t kPretransformedVertexFormat = 0x1C4;

// A clip rectangle in logical pixels.
struct TDxViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// One entry of the render-target stack: the surface drawn into and its size in logical pixels.
struct SRenderTarget {
    sys::TSurfacePtr surface;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct TDxDisplayHandlerData {
    sys::TSoftDevice* mDevice = nullptr;  // borrowed from the context while a display works
    std::unique_ptr<TDXContext> mDxContext;
    std::vector<std::shared_ptr<SRenderTarget>> mRenderTargetData;  // first: the screen
    std::vector<TDxViewport> mViewportStack;
    TDxViewport mViewport;
    TDxViewport mFullViewport;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mFullscreen = false;
    bool mRestorePending = false;
    bool mFallbackTried = false;
    bool mBroken = false;
    bool mSeparateTextureMemories = false;
    bool mNoSpecularGouraud = false;
    bool mSquareTexturesOnly = false;
    uint32_t mWorkingCount = 0;
    uint32_t mFailureStamp = 0;
    bool m16BitMode = false;
    // Frames and render targets begun and not yet ended: a render target drawn inside a frame
    // nests in it (0: not in draw).
    int mDrawDepth = 0;
    int64_t mTextureBytes = 0;  // height x pitch of every texture surface, for diagnosis
    bool mLoggedAlphaTargetDepth = false;

    // --- display modes and device loss (dxdisplaymodes.cpp) ---
    bool mFailureStamped = false;  // mFailureStamp holds the time of a real failure or request
    bool mRetryPending = false;    // the last set-up failed; Restore waits before trying again
    uint32_t mRetryStamp = 0;      // engine time of that failure
};

class TDxDisplayHandler : public TDisplayHandler {
public:
    TDxDisplayHandler();
    ~TDxDisplayHandler() override;

    bool IntersectTriangle(const TVector3& origin, const TVector3& direction, const TVector3& v0, const TVector3& v1,
                           const TVector3& v2, float* distance, TVector3* hit) override;
    void SetTexture(const std::shared_ptr<TTexture>& texture) override;
    void SetMaterial(const TMaterial& material) override;
    void SetLight(int index, const TLight* light) override;
    bool Begin2d() override;
    void End2d() override;
    bool Begin3d() override;
    void End3d() override;
    bool SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow) override;
    void GetDisplay(int* width, int* height, bool* fullscreen) override;
    bool SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() override;
    bool BeginDraw(bool copyFront) override;
    void EndDraw(bool present) override;
    void SetChangedArea(const std::vector<TRect>& rects) override;
    void PresentRect(const TRect& destination, const TRect& source) override;
    void FillRect(int left, int top, int right, int bottom, const TColor& color,
                  const std::shared_ptr<TTexture>& target) override;
    void SetViewport(int left, int top, int right, int bottom) override;
    void GetViewport(int* left, int* top, int* right, int* bottom) override;
    void PushViewport(int left, int top, int right, int bottom) override;
    void PopViewport() override;
    // Draws pre-transformed vertices (format kPretransformedVertexFormat, the layout of
    // sys::TVertex2d) in logical pixels; other formats are the 3D handler's.
    void DrawPrimitive(int kind, const TVertexData& vertices) override;
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture) override;
    void EndRenderTarget() override;
    bool IsDrawingToScreen() override;
    bool IsReady() override;
    bool IsFlipDone() override;
    void RequestRestore() override;
    void TagOutOfVideoMemory() override;
    void Restore() override;
    void SetShadeMode(int kind) override;
    void SetWorldTransform(const TMatrix& matrix) override;
    void SetViewTransform(const TMatrix& matrix) override;
    void SetProjectionTransform(const TMatrix& matrix) override;
    void SetBlendMode(int kind) override;
    void SetZWrite(bool on) override;
    void SetZEnable(bool on) override;
    void SetLookAt(const TVector3& eye, const TVector3& target, const TVector3& up) override;
    void SetPerspective(float zNear, float zFar, float fieldOfView, float aspect) override;
    void SetOrtho(float zNear, float zFar) override;
    void GetWorldTransform(TMatrix* matrix) override;
    void GetViewTransform(TMatrix* matrix) override;
    void GetProjectionTransform(TMatrix* matrix) override;
    void SetCullMode(int kind) override;
    void SetAmbient(const TColor& color) override;
    void EraseMouseCursor() override;
    TIntPoint UpdateMouseCursor(int x, int y) override;
    void UpdateDisplayBounds() override;
    TIntPoint GetMousePosition() override;
    bool HasCursorImage() override;
    bool SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY) override;
    bool NeedsSquareTextures() override;
    TTextureData* CreateTextureData() override;
    // Only for the 3D handler; here it logs "No 3d display handler!".
    virtual void DrawModel(const void* model, const TMatrix* transform);

    TDxDisplayHandlerData* mData;

    // --- used by the texture data ---
    // The surface of the current render target (the top of the stack), or null.
    sys::TSurfacePtr CurrentTargetSurface() const;
    // Logical size of the current render target.
    void CurrentTargetSize(int* width, int* height) const;
    // Hands a logical viewport to the device, multiplied by the display scale when embedded.
    sys::DisplayResult ApplyViewport(const TDxViewport& viewport, bool scaled);

protected:
    // Makes newSurface the device's target and the viewport its whole area; always true.
    bool SwitchRenderTarget(const sys::TSurfacePtr& oldSurface, const sys::TSurfacePtr& newSurface);
    // The device states of a new display (alpha blending, the alpha test, filters).
    void SetInitialStates();
    // Logs a failed device call.
    static void LogError(sys::DisplayResult result, const char* file, int line);
};

// The platform's display handler as a TDxDisplayHandler, or null.
TDxDisplayHandler* GetDxDisplayHandler();
