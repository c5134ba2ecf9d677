// The cook and stove behind the counter: they fade in while anything cooks and out when nothing does.
#pragma once
#include "sim/foodplate.h"

#include <memory>

class TAnimationPlayer;
class TTexture;

constexpr float kCookFadePerSecond = 2.0f;
constexpr float kCookX = 440.0f;
constexpr float kCookY = 142.0f;

class TCook {
public:
    // Loads the cook animation and the stove; invisible.
    TCook();
    virtual ~TCook();
    TCook(const TCook&) = delete;
    TCook& operator=(const TCook&) = delete;

    // Fades in and keeps working while a plate cooks, fades out otherwise.
    void Update(float dt, const TFoodPlateList& plates);
    virtual void Draw();

    bool IsCooking() const { return mCooking; }
    float GetFade() const { return mFade; }

private:
    std::unique_ptr<TAnimationPlayer> mAnimation;
    std::shared_ptr<TTexture> mStove;
    bool mCooking = false;
    float mFade = 0.0f;
    TVector2 mCookPoint{kCookX, kCookY};
    TVector2 mStovePoint{kCookX, kCookY};
};
