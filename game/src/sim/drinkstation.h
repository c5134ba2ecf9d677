// The drink station: switched on for levels that offer drinks; it refills over time and gives
// the waitress a drinks item that cheers a table up.
#pragma once
#include "sim/station.h"

#include <memory>

class TSound;
class TTexture;

constexpr int kDrinkStationX = 600;
constexpr int kDrinkStationY = 135;

class TDrinkStation final : public TStation {
public:
    // Loads the pictures and the sound; disabled and not ready.
    TDrinkStation();
    ~TDrinkStation();
    TDrinkStation(const TDrinkStation&) = delete;
    TDrinkStation& operator=(const TDrinkStation&) = delete;

    // Level reset with drinks: refill seconds and the hearts a drink gives; not ready yet.
    void Enable(float refillTime, int drinkMood);
    // Level reset without drinks.
    void Disable() { mEnabled = false; }
    // Refills while enabled.
    void Update(float dt);
    void Draw();

    void GetPosition(TIntPoint& point) const override { point = {mWalkX, mWalkY}; }
    bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const override;
    // Hands out drinks when ready and she has a free hand.
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) override;

    bool IsEnabled() const { return mEnabled; }
    bool IsReady() const { return mReady; }
    float GetRefillTime() const { return mRefillTime; }
    int GetDrinkMood() const { return mDrinkMood; }

private:
    int mDrawX = kDrinkStationX;
    int mDrawY = kDrinkStationY;
    int mWalkX = kDrinkStationX;
    int mWalkY = kDrinkStationY;
    std::shared_ptr<TTexture> mOff;
    std::shared_ptr<TTexture> mOn1;
    std::shared_ptr<TTexture> mOn2;
    std::shared_ptr<TSound> mSound;
    float mRefillTime = 0.0f;
    int mDrinkMood = 0;
    float mRefillTimer = 0.0f;
    bool mEnabled = false;
    bool mReady = false;
};

// The rectangle of a texture centred on a point (halves truncated toward zero); a point on its
// edge is inside. False without the texture.
bool HitsCentredTexture(const std::shared_ptr<TTexture>& texture, int x, int y, const TIntPoint& point);
