// The podium (a power-up): the waitress starts it and, after a delay, every group present gains
// hearts; it then charges and starts again until she is sent elsewhere.
#pragma once
#include "sim/customergroup.h"
#include "sim/station.h"

#include <list>
#include <memory>

class TCustomerGroup;
class TTexture;

constexpr int kPodiumDrawX = 125;
constexpr int kPodiumDrawY = 525;
constexpr int kPodiumWalkX = 175;
constexpr int kPodiumWalkY = 525;

class TPodium final : public TStation {
public:
    TPodium();
    ~TPodium();
    TPodium(const TPodium&) = delete;
    TPodium& operator=(const TPodium&) = delete;

    // Switches the podium on with its times (seconds) and the hearts it gives.
    void Enable(float chargeTime, float activeTime, float delay, int moodPoints);
    // One phase step of the cycle; the groups gain hearts when the delay ends.
    void Update(float dt, const TGroupList& groups);
    // Ends the effect and the repeating; a cycle already waiting or charging runs out.
    void StopEffect();
    void Draw();

    void GetPosition(TIntPoint& point) const override { point = {mWalkX, mWalkY}; }
    bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const override;
    // Starts (or restarts) the delay; refused while disabled or charging.
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) override;

    bool IsEnabled() const { return mEnabled; }
    bool IsWaiting() const { return mWaiting; }
    bool IsActive() const { return mActive; }
    bool IsCharging() const { return mCharging; }
    bool Repeats() const { return mRepeat; }

private:
    int mDrawX = kPodiumDrawX;
    int mDrawY = kPodiumDrawY;
    int mWalkX = kPodiumWalkX;
    int mWalkY = kPodiumWalkY;
    std::shared_ptr<TTexture> mTexture;
    bool mRepeat = false;
    bool mEnabled = false;
    bool mWaiting = false;
    bool mActive = false;
    bool mCharging = false;
    float mDelayTimer = 0.0f;
    float mActiveTimer = 0.0f;
    float mChargeTimer = 0.0f;
    float mDelay = 0.0f;
    float mActiveTime = 0.0f;
    float mChargeTime = 0.0f;
    int mMoodPoints = 0;
};
