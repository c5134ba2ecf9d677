/*
 * Shared drawing helpers that tolerate a missing platform, texture or player by doing nothing.
 * TDraw2d ties the 2D bracket to a scope, so it must outlive the draw calls that depend on it.
 */
#include "sim/gamedraw.h"

#include "animation.h"
#include "platform.h"
#include "stringtable.h"
#include "texture.h"

#include <cmath>

TDraw2d::TDraw2d()
{
    TPlatform* platform = GetPlatform();
    if (!platform)
        return;
    mCanDraw = true;
    // An open bracket is kept: the drawing is part of the caller's pass.
    if (!platform->IsIn2d())
        mBegan = platform->Begin2d();
}

TDraw2d::~TDraw2d()
{
    // Only the object that opened the bracket closes it; a nested TDraw2d leaves the outer pass
    // open for its caller.
    if (!mBegan)
        return;
    if (TPlatform* platform = GetPlatform())
        platform->End2d();
}

void DrawSpriteAt(const std::shared_ptr<TTexture>& texture, float x, float y, float alpha, float scale, float rotation,
                  bool mirrored)
{
    if (!texture)
        return;
    texture->DrawSprite(TVector2{x, y}, alpha, scale, rotation, mirrored ? kFlipHorizontal : 0);
}

void DrawPlayerAt(TAnimationPlayer* player, float x, float y, float alpha, float scale, bool mirrored)
{
    if (!player)
        return;
    player->Draw(x, y, alpha, scale, 0.0f, mirrored ? kFlipHorizontal : 0);
}

float GlowPulse(float seconds)
{
    // The fraction of the second is doubled and folded at 1: 0.25 gives 0.5, 0.5 gives 1, and 0.75
    // gives 1.5, folded to 0.5.
    float pulse = (seconds - std::floor(seconds)) * 2.0f;
    if (pulse > 1.0f)
        pulse = 2.0f - pulse;
    return pulse < 0.0f ? 0.0f : pulse;
}

TString LookUpString(const TString& label, const TString& first)
{
    TPlatform* platform = GetPlatform();
    if (!platform || !platform->GetStringTable())
        return TString();
    return platform->GetStringTable()->GetString(label, first);
}
