// Where the waitress hands the orders in to the kitchen: each order starts cooking on the first
// free food plate.
#pragma once
#include "sim/foodplate.h"
#include "sim/station.h"

#include <memory>

class TAnimationPlayer;
class TSound;

constexpr int kTicketStationX = 310;
constexpr int kTicketStationY = 125;

class TTicketStation final : public TStation {
public:
    // Loads the animation (shown on its last frame) and the sounds.
    TTicketStation();
    ~TTicketStation();
    TTicketStation(const TTicketStation&) = delete;
    TTicketStation& operator=(const TTicketStation&) = delete;

    // The restaurant's food plates of the level (not owned).
    void SetPlateList(const TFoodPlateList* plates) { mPlates = plates; }
    // The glow runs while she carries an order and the animation rests.
    void Update(float dt, const TWaitress& waitress);
    void Draw();

    void GetPosition(TIntPoint& point) const override { point = {mWalkX, mWalkY}; }
    bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const override;
    // Takes every order she holds; false when she brought none.
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) override;

    float GetGlowTimer() const { return mGlowTimer; }

private:
    int mDrawX = kTicketStationX;
    int mDrawY = kTicketStationY;
    int mWalkX = kTicketStationX;
    int mWalkY = kTicketStationY;
    std::unique_ptr<TAnimationPlayer> mAnimation;
    const TFoodPlateList* mPlates = nullptr;
    float mGlowTimer = 0.0f;
    std::shared_ptr<TSound> mSounds[2];
};
