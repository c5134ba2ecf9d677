/*
 * Takes back what the waitress carries, counts it and shows the count as a frame of the cart's
 * animation. OnWaitressArrive raises the count, Update clears it once a full cart has waited long
 * enough, and Draw lays a pulsing highlight over the frame last set through ShowFrame. The count,
 * the frame and the two timers are the state they share.
 */
#include "sim/dishcart.h"

#include "animation.h"

#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "sim/tutorial.h"
#include "sim/waitress.h"

TDishCart::TDishCart(int x, int y) : mAnimation(std::make_unique<TAnimationPlayer>()), mX(x), mY(y)
{
    mAnimation->Load("furniture/dishcart.xml", TString(), TString());
    for (auto& sound : mSounds)
        sound = LoadEffect("audio/sfx/sfx_dish_dropoff_1_snd.ogg");
}

TDishCart::~TDishCart() = default;

// Keeps mFrame and the player in step; Draw relies on mFrame to find the highlight frame and to
// put the player back.
void TDishCart::ShowFrame(int frame)
{
    mFrame = frame;
    mAnimation->SetCurrentFrame(frame);
}

int TDishCart::GetFrame() const
{
    return mFrame;
}

void TDishCart::Reset()
{
    mItemCount = 0;
    ShowFrame(kDishCartEmptyFrame);
}

bool TDishCart::OnWaitressArrive(TWaitress& waitress, TScoreKeeper&, TTutorial& tutorial)
{
    bool result = false;
    while (waitress.RemoveItem(kItemDishes, -1) >= 0) {
        ++mItemCount;
        tutorial.OnEvent(kTutorialDishesToCart, kTutorialAnyKey);
        result = true;
    }
    while (waitress.RemoveItem(kItemDrinks, -1) >= 0) {
        ++mItemCount;
        result = true;
    }
    // The returned number matters here: it is the table whose order is cooked again. Without a
    // plate list the food is still taken and counted.
    for (int table = waitress.RemoveItem(kItemFood, -1); table >= 0; table = waitress.RemoveItem(kItemFood, -1)) {
        ++mItemCount;
        if (mPlates != nullptr)
            CookOnFirstFreePlate(*mPlates, table);
        result = true;
    }
    if (result) {
        PlayOneOf(mSounds);
    }
    if (mItemCount == 1) {
        ShowFrame(kDishCartOneItemFrame);
    } else if (mItemCount >= 2) {
        ShowFrame(kDishCartFullFrame);
        mEmptyTimer = 0.0f;
    }
    return result;
}

void TDishCart::Update(float dt, const TWaitress& waitress)
{
    // Zero also means no highlight in Draw, so the timer drops to zero as soon as she holds no
    // dishes.
    mGlowTimer = waitress.HasItem(kItemDishes, -1) ? mGlowTimer + dt : 0.0f;
    if (mItemCount < 2)
        return;
    mEmptyTimer += dt;
    if (mEmptyTimer > kDishCartEmptySeconds) {
        mEmptyTimer = 0.0f;
        mItemCount = 0;
        ShowFrame(kDishCartEmptyFrame);
    }
}

void TDishCart::Draw()
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    const float x = static_cast<float>(mX);
    const float y = static_cast<float>(mY);
    DrawPlayerAt(mAnimation.get(), x, y, 1.0f, 1.0f);
    if (mGlowTimer <= 0.0f)
        return;
    // The highlight sits one frame after its base: 0, 2 and 4 glow as 1, 3 and 5. Setting the
    // player directly leaves mFrame unchanged for the restore below.
    mAnimation->SetCurrentFrame(mFrame + 1);
    DrawPlayerAt(mAnimation.get(), x, y, GlowPulse(mGlowTimer), 1.0f);
    mAnimation->SetCurrentFrame(mFrame);
}

bool TDishCart::HitTest(const TIntPoint& point, const TTutorial& tutorial) const
{
    if (!tutorial.Allows(kTutorialDishesToCart, kTutorialAnyKey))
        return false;
    std::shared_ptr<TAnimatedTexture> texture = mAnimation->GetTexture();
    if (!texture)
        return false;
    const TRect box = texture->GetBoundingRect();
    return TRect{box.left + mX, box.top + mY, box.right + mX, box.bottom + mY}.Contains(point.x, point.y);
}
