// A black layer over the level whose alpha the level phases drive (0 clear, 1 black).
#pragma once
#include <memory>

#include "window.h"

class TTexture;

constexpr int kFadeTextureSide = 4;
constexpr float kFadeScale = 200.0f;  // 4 x 200 covers the whole picture

class ScreenFade : public TWindow {
public:
    // Alpha 0, the black texture, and the script function SetFade bound to this window.
    ScreenFade();
    ~ScreenFade() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new ScreenFade(); }

    // The black texture over the whole picture, only while alpha > 0.
    void Draw() override;
    bool AddDirtyRect(TRect* rect) override;

    // Stores the alpha without invalidating (the level redraws every tick). A clear layer is
    // hidden, so the pointer reaches the HUD beneath it.
    void SetFade(float alpha);
    float GetFade() const { return mAlpha; }

private:
    float mAlpha = 0.0f;
    std::shared_ptr<TTexture> mBlack;
};
