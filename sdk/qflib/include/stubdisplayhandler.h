// A display handler that draws nothing: it sizes the window, reports the pointer and records
// what it was asked, for tests and tools that run the platform without a drawing device.
#pragma once
#include <atomic>
#include <vector>

#include "displayhandler.h"

class TStubDisplayHandler : public TDisplayHandler {
public:
    TStubDisplayHandler() { sDeleted = false; }
    ~TStubDisplayHandler() override;

    // Settings a test can change.
    std::atomic<bool> mReady{true};
    std::atomic<bool> mHasCursorImage{false};
    // Set by the destructor, so a later call from another thread shows.
    static std::atomic<bool> sDeleted;
    static std::atomic<int> sCallsAfterDelete;

    // What the handler was asked.
    int mRestoreCalls = 0;
    int mOutOfVideoMemoryTags = 0;
    int mCursorSets = 0;
    bool mLastCursorHadImage = false;
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    bool mFullscreen = false;
    bool mLastChildWindow = false;
    std::atomic<int> mCursorUpdates{0};

    bool IntersectTriangle(const TVector3&, const TVector3&, const TVector3&, const TVector3&, const TVector3&, float*,
                           TVector3*) override
    {
        return false;
    }
    void SetTexture(const std::shared_ptr<TTexture>&) override {}
    void SetMaterial(const TMaterial&) override {}
    void SetLight(int, const TLight*) override {}
    bool Begin2d() override { return true; }
    void End2d() override {}
    bool Begin3d() override { return true; }
    void End3d() override {}
    // Sizes the application window (full screen: the whole screen).
    bool SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow) override;
    void GetDisplay(int* width, int* height, bool* fullscreen) override;
    bool SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() override { return mFullscreen; }
    bool BeginDraw(bool) override { return mReady; }
    void EndDraw(bool) override {}
    void PresentRect(const TRect&, const TRect&) override {}
    void FillRect(int, int, int, int, const TColor&, const std::shared_ptr<TTexture>&) override {}
    void SetViewport(int left, int top, int right, int bottom) override;
    void GetViewport(int* left, int* top, int* right, int* bottom) override;
    void PushViewport(int left, int top, int right, int bottom) override;
    void PopViewport() override;
    bool BeginRenderTarget(const std::shared_ptr<TTexture>&) override { return false; }
    void EndRenderTarget() override {}
    bool IsDrawingToScreen() override { return true; }
    bool IsReady() override { return mReady; }
    bool IsFlipDone() override { return true; }
    void RequestRestore() override { mReady = false; }
    void TagOutOfVideoMemory() override { ++mOutOfVideoMemoryTags; }
    void Restore() override { ++mRestoreCalls; }
    void SetShadeMode(int) override {}
    void SetWorldTransform(const TMatrix&) override {}
    void SetViewTransform(const TMatrix&) override {}
    void SetProjectionTransform(const TMatrix&) override {}
    void SetBlendMode(int) override {}
    void SetZWrite(bool) override {}
    void SetZEnable(bool) override {}
    void SetLookAt(const TVector3&, const TVector3&, const TVector3&) override {}
    void SetPerspective(float, float, float, float) override {}
    void SetOrtho(float, float) override {}
    void GetWorldTransform(TMatrix*) override {}
    void GetViewTransform(TMatrix*) override {}
    void GetProjectionTransform(TMatrix*) override {}
    void SetCullMode(int) override {}
    void SetAmbient(const TColor&) override {}
    void EraseMouseCursor() override {}
    // No cursor is drawn: a follow call gives (-1, -1).
    TIntPoint UpdateMouseCursor(int x, int y) override;
    void UpdateDisplayBounds() override {}
    // The pointer in the application window.
    TIntPoint GetMousePosition() override;
    bool HasCursorImage() override { return mHasCursorImage; }
    bool SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY) override;
    bool NeedsSquareTextures() override { return false; }
    TTextureData* CreateTextureData() override { return nullptr; }

private:
    TRect mViewport;
    std::vector<TRect> mViewportStack;
};
