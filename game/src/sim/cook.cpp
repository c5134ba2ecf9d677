/*
 * Shows the cook and stove only around cooking: Update derives the cooking flag from the plates
 * and moves one shared opacity towards 1 or 0, and Draw paints both pictures with it.
 */
#include "sim/cook.h"

#include "animation.h"
#include "sys/random.h"
#include "texture.h"

#include "sim/gamedraw.h"

#include <algorithm>

TCook::TCook() : mAnimation(std::make_unique<TAnimationPlayer>())
{
    mAnimation->Load("cook/cook.xml", TString(), TString());
    mStove = TTexture::Get("cook/stove", 0);
    // Zero offsets leave the stove at the cook's own point when there is no texture.
    int ax = 0, ay = 0;
    if (std::shared_ptr<TAnimatedTexture> texture = mAnimation->GetTexture())
        texture->GetFrameAnchor(0, "stove", &ax, &ay);
    mStovePoint = {mCookPoint.x + static_cast<float>(ax), mCookPoint.y + static_cast<float>(ay)};
}

TCook::~TCook() = default;

void TCook::Update(float dt, const TFoodPlateList& plates)
{
    mCooking = std::any_of(plates.begin(), plates.end(), [](const auto& plate) { return plate->IsCooking(); });
    if (!mCooking) {
        // The current animation runs out by itself.
        mFade = std::max(mFade - kCookFadePerSecond * dt, 0.0f);
        return;
    }
    // At 2 per second a full fade takes half a second; a dt of 0.1 adds 0.2.
    mFade = std::min(mFade + kCookFadePerSecond * dt, 1.0f);
    // A new move is picked only after the last one ends, so neither is cut short.
    if (!mAnimation->IsPlaying())
        mAnimation->Play(sys::Random() % 2 == 0 ? "Chop" : "StirFry", false);
}

void TCook::Draw()
{
    if (mFade <= 0.0f)
        return;
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    DrawSpriteAt(mStove, mStovePoint.x, mStovePoint.y, mFade, 1.0f);
    DrawPlayerAt(mAnimation.get(), mCookPoint.x, mCookPoint.y, mFade, 1.0f);
}
