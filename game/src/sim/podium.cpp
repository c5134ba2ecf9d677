/*
 * Cycles the podium through waiting, active and charging: a waitress's arrival starts the wait,
 * its end gives the groups hearts, and charging leads back to waiting for as long as mRepeat stays
 * set.
 */
#include "sim/podium.h"

#include "texture.h"

#include "sim/customergroup.h"
#include "sim/drinkstation.h"
#include "sim/gamedraw.h"

TPodium::TPodium()
{
    mTexture = TTexture::Get("furniture/podium", 0);
}

TPodium::~TPodium() = default;

void TPodium::Enable(float chargeTime, float activeTime, float delay, int moodPoints)
{
    mEnabled = true;
    mChargeTime = chargeTime;
    mActiveTime = activeTime;
    mDelay = delay;
    mMoodPoints = moodPoints;
}

bool TPodium::OnWaitressArrive(TWaitress&, TScoreKeeper&, TTutorial&)
{
    if (!mEnabled || mCharging)
        return false;
    // An arrival during the active phase leaves mActive set, but Update tests mWaiting first, so
    // the new delay runs and then restarts the effect.
    mDelayTimer = 0.0f;
    mWaiting = true;
    mRepeat = true;
    return true;
}

void TPodium::Update(float dt, const TGroupList& groups)
{
    if (mWaiting) {
        mDelayTimer += dt;
        // The wait ends on the first tick past the delay, and the surplus time is dropped rather
        // than carried into the active phase.
        if (mDelayTimer > mDelay) {
            mWaiting = false;
            mActive = true;
            mActiveTimer = 0.0f;
            for (const auto& group : groups)
                group->AddHearts(mMoodPoints);
        }
    } else if (mActive) {
        mActiveTimer += dt;
        if (mActiveTimer > mActiveTime) {
            mActive = false;
            mCharging = true;
            mChargeTimer = 0.0f;
        }
    } else if (mCharging) {
        mChargeTimer += dt;
        if (mChargeTimer > mChargeTime) {
            mCharging = false;
            if (mRepeat) {
                mWaiting = true;
                mDelayTimer = 0.0f;
            }
        }
    }
}

void TPodium::StopEffect()
{
    // Stopping an active podium skips its charging, so the waitress can start it again at once.
    mActive = false;
    mRepeat = false;
}

void TPodium::Draw()
{
    if (!mEnabled)
        return;
    TDraw2d pass;
    if (pass.CanDraw())
        DrawSpriteAt(mTexture, static_cast<float>(mDrawX), static_cast<float>(mDrawY), 1.0f, 1.0f);
}

bool TPodium::HitTest(const TIntPoint& point, const TTutorial&) const
{
    return mEnabled && HitsCentredTexture(mTexture, mDrawX, mDrawY, point);
}
