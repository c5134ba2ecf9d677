/*
 * Runs a refill timer that makes one serving of drinks available at a time. Update sets the ready
 * flag, which stays set until OnWaitressArrive hands the drinks over and starts the next refill.
 * Draw picks its pictures by the same flag, and a disabled station neither refills, draws nor can
 * be hit.
 */
#include "sim/drinkstation.h"

#include "texture.h"

#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "sim/waitress.h"

bool HitsCentredTexture(const std::shared_ptr<TTexture>& texture, int x, int y, const TIntPoint& point)
{
    if (!texture)
        return false;
    // Integer halves: a texture 51 wide at x = 600 covers 575 to 625.
    const int halfWidth = texture->GetWidth() / 2;
    const int halfHeight = texture->GetHeight() / 2;
    return TRect{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight}.Contains(point.x, point.y);
}

TDrinkStation::TDrinkStation()
{
    mOff = TTexture::Get("furniture/drinkstation_off", 0);
    mOn1 = TTexture::Get("furniture/drinkstation_on1", 0);
    mOn2 = TTexture::Get("furniture/drinkstation_on2", 0);
    mSound = LoadEffect("audio/sfx/sfx_get_drinks_1_snd.ogg");
}

TDrinkStation::~TDrinkStation() = default;

void TDrinkStation::Enable(float refillTime, int drinkMood)
{
    mRefillTime = refillTime;
    mDrinkMood = drinkMood;
    mEnabled = true;
    mReady = false;
}

void TDrinkStation::Update(float dt)
{
    if (!mEnabled)
        return;
    mRefillTimer += dt;
    // The timer runs on after the station is ready, because Draw uses it to pulse the second
    // picture.
    if (mRefillTimer > mRefillTime)
        mReady = true;
}

void TDrinkStation::Draw()
{
    if (!mEnabled)
        return;
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    const float x = static_cast<float>(mDrawX);
    const float y = static_cast<float>(mDrawY);
    if (!mReady) {
        DrawSpriteAt(mOff, x, y, 1.0f, 1.0f);
        return;
    }
    DrawSpriteAt(mOn1, x, y, 1.0f, 1.0f);
    DrawSpriteAt(mOn2, x, y, GlowPulse(mRefillTimer), 1.0f);
}

bool TDrinkStation::HitTest(const TIntPoint& point, const TTutorial&) const
{
    return mEnabled && HitsCentredTexture(mOff, mDrawX, mDrawY, point);
}

bool TDrinkStation::OnWaitressArrive(TWaitress& waitress, TScoreKeeper&, TTutorial&)
{
    // Readiness is tested first, since TakeItem would already give her the drinks. If she can't
    // take them, the station stays ready.
    if (!mReady || !waitress.TakeItem(kItemDrinks, mDrinkMood))
        return false;
    PlayOnce(mSound);
    mReady = false;
    mRefillTimer = 0.0f;
    return true;
}
