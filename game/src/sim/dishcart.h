// The dish cart: the waitress drops dishes, drinks and unwanted food here; two items fill it and
// it empties itself a second later.
#pragma once
#include "sim/foodplate.h"
#include "sim/station.h"

#include <memory>

class TAnimationPlayer;
class TSound;

constexpr int kDishCartX = 685;
constexpr int kDishCartY = 185;
constexpr float kDishCartEmptySeconds = 1.0f;
constexpr int kDishCartEmptyFrame = 0;
constexpr int kDishCartOneItemFrame = 2;
constexpr int kDishCartFullFrame = 4;

class TDishCart final : public TStation {
public:
    TDishCart(int x, int y);
    ~TDishCart();
    TDishCart(const TDishCart&) = delete;
    TDishCart& operator=(const TDishCart&) = delete;

    // Level reset: empty.
    void Reset();
    // The glow while she carries dishes; a full cart empties after a second.
    void Update(float dt, const TWaitress& waitress);
    void Draw();

    void GetPosition(TIntPoint& point) const override { point = {mX, mY}; }
    bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const override;
    // Takes her dishes, drinks and food (which is cooked again); false when she had none.
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) override;

    // The plates that cook the food she brings back once more (not owned).
    void SetPlateList(const TFoodPlateList* plates) { mPlates = plates; }
    int GetItemCount() const { return mItemCount; }
    int GetFrame() const;

private:
    std::unique_ptr<TAnimationPlayer> mAnimation;
    int mItemCount = 0;
    int mFrame = kDishCartEmptyFrame;  // the frame shown, also without an animation
    float mGlowTimer = 0.0f;
    float mEmptyTimer = 0.0f;
    int mX = 0;
    int mY = 0;
    std::shared_ptr<TSound> mSounds[2];
    const TFoodPlateList* mPlates = nullptr;

    void ShowFrame(int frame);
};
