// A window that shows one texture at a scale.
#pragma once
#include <memory>

#include "window.h"

class TTexture;

class TBitmap : public TWindow {
public:
    static constexpr float kOpaqueAlpha = 1.0f;

    TBitmap();
    ~TBitmap() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new TBitmap(); }

    // Draws the texture over the dirty area (the whole window without one).
    void Draw() override;

    // Stores the texture and scale and sizes the window to the scaled texture; an unnamed
    // window takes the texture's name.
    void SetTexture(const std::shared_ptr<TTexture>& texture, float scale = 1.0f);
    const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    float GetScale() const { return mScale; }
    // The opacity the texture is drawn with, clamped to 0..1 (1 at construction); a change repaints.
    void SetAlpha(float alpha);
    float GetAlpha() const { return mAlpha; }

private:
    void DrawPart(const TRect& part, int originX, int originY);

    std::shared_ptr<TTexture> mTexture;
    float mScale = 1.0f;
    float mAlpha = kOpaqueAlpha;
};
