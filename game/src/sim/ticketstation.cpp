/*
 * Turns the orders a waitress carries into cooking on free plates, and glows as a reminder while
 * she still has some to hand in. An arrival moves orders to plates and starts the animation;
 * Update lets the glow timer run once that animation has stopped, and Draw reads the timer to
 * choose its picture. The plate list has to be set first, since without one she keeps her orders.
 */
#include "sim/ticketstation.h"

#include "animation.h"

#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "sim/tutorial.h"
#include "sim/waitress.h"

TTicketStation::TTicketStation() : mAnimation(std::make_unique<TAnimationPlayer>())
{
    if (mAnimation->Load("furniture/ticketstation.xml", TString(), TString()))
        mAnimation->SetCurrentFrame(mAnimation->GetFrameCount() - 1);
    for (auto& sound : mSounds)
        sound = LoadEffect("audio/sfx/sfx_deliver_order_1_snd.ogg");
}

TTicketStation::~TTicketStation() = default;

bool TTicketStation::OnWaitressArrive(TWaitress& waitress, TScoreKeeper&, TTutorial& tutorial)
{
    bool result = false;
    while (waitress.HasItem(kItemOrder, -1)) {
        // With every plate busy she keeps the order until a plate is free.
        TFoodPlate* plate = mPlates ? FindFreePlate(*mPlates) : nullptr;
        if (!plate)
            break;
        // The order leaves her only after a plate is found, so none is lost when the kitchen is
        // full.
        const int table = waitress.RemoveItem(kItemOrder, -1);
        result = true;
        tutorial.OnEvent(kTutorialOrderHandedIn, table);
        plate->StartCooking(table);
        PlayOneOf(mSounds);
        mAnimation->Play("DoAnim", false);
    }
    return result;
}

void TTicketStation::Update(float dt, const TWaitress& waitress)
{
    if (!mAnimation->IsPlaying() && waitress.HasItem(kItemOrder, -1))
        mGlowTimer += dt;
    else
        mGlowTimer = 0.0f;
}

void TTicketStation::Draw()
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    const float x = static_cast<float>(mDrawX);
    const float y = static_cast<float>(mDrawY);
    // Zero stands for no glow; Update resets the timer to exactly 0.0f, so the exact comparison
    // holds.
    if (mGlowTimer == 0.0f) {
        DrawPlayerAt(mAnimation.get(), x, y, 1.0f, 1.0f);
        return;
    }
    mAnimation->SetCurrentFrame(mAnimation->GetFrameCount() - 1);
    DrawPlayerAt(mAnimation.get(), x, y, 1.0f, 1.0f);
    // Only frame 0, drawn over the steady last frame, takes the pulse.
    mAnimation->SetCurrentFrame(0);
    DrawPlayerAt(mAnimation.get(), x, y, GlowPulse(mGlowTimer), 1.0f);
}

bool TTicketStation::HitTest(const TIntPoint& point, const TTutorial& tutorial) const
{
    if (!tutorial.Allows(kTutorialOrderHandedIn, kTutorialAnyKey))
        return false;
    std::shared_ptr<TAnimatedTexture> texture = mAnimation->GetTexture();
    if (!texture)
        return false;
    const TRect frame = texture->GetFrameRect(0);
    // The frame rectangle is relative to the draw position: with mDrawX at 310, a left edge of -20
    // moves to 290.
    return TRect{frame.left + mDrawX, frame.top + mDrawY, frame.right + mDrawX, frame.bottom + mDrawY}.Contains(point.x,
                                                                                                             point.y);
}
