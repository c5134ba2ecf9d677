/*
 * Shows a texture in a window, with a scale and an alpha of its own. SetTexture derives the window
 * size from the texture, and Draw works out the area to paint inside a Begin2d/End2d pair.
 * DrawPart then chooses between a plain copy and a scaled, blended draw.
 */
#include "bitmap.h"

#include <algorithm>

#include "enginehub.h"
#include "texture.h"

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

TClassId TBitmap::ClassId()
{
    return ClassIdOf(&TBitmap::ClassId);
}

bool TBitmap::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

void TBitmap::SetTexture(const std::shared_ptr<TTexture>& texture, float scale)
{
    if (GetName().Length() == 0 && texture) SetName(texture->GetName());
    mTexture = texture;
    mScale = scale;
    if (!texture) return;
    // Adding 0.5 rounds to the nearest pixel: a width of 33 at scale 0.5 gives 17.
    SetSize(static_cast<int>(static_cast<float>(texture->GetWidth()) * scale + 0.5f),
            static_cast<int>(static_cast<float>(texture->GetHeight()) * scale + 0.5f));
}

void TBitmap::SetAlpha(float alpha)
{
    alpha = std::clamp(alpha, 0.0f, kOpaqueAlpha);
    // Compared after clamping, so a value beyond the range causes no repaint when the limit is
    // already set.
    if (alpha == mAlpha) return;
    mAlpha = alpha;
    Invalidate(nullptr);
}

void TBitmap::Draw()
{
    TEngineHub* platform = GetHub();
    // Begin2d is tested last, so it is opened only when there is something to draw and End2d
    // follows.
    if (!mTexture || mScale <= 0.0f || mAlpha <= 0.0f || platform == nullptr || !platform->Begin2d()) return;
    TIntPoint origin{mRect.left, mRect.top};
    if (mParent != nullptr) origin = mParent->LocalToScreen(origin);
    TRect part;
    if (mDirty) {
        part = *mDirty;
    } else {
        GetClientRect(&part);
    }
    DrawPart(part, origin.x, origin.y);
    platform->End2d();
}

// Draw has ensured a texture and a positive scale, so the divisions are valid.
void TBitmap::DrawPart(const TRect& part, int originX, int originY)
{
    if (mTexture->IsSimple() && mScale == 1.0f && mAlpha == kOpaqueAlpha) {
        mTexture->DrawFast(originX + part.left, originY + part.top, &part, {});
        return;
    }
    // The part is in window pixels; the source rectangle is in texture pixels.
    TRect source{static_cast<int>(static_cast<float>(part.left) / mScale),
                 static_cast<int>(static_cast<float>(part.top) / mScale),
                 static_cast<int>(static_cast<float>(part.right) / mScale + 0.5f),
                 static_cast<int>(static_cast<float>(part.bottom) / mScale + 0.5f)};
    mTexture->Draw(static_cast<float>(originX + part.left), static_cast<float>(originY + part.top), mAlpha, mScale,
                   &source);
}
