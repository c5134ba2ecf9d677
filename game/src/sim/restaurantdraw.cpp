// The restaurant's picture: the floor by depth, the stations, the fork timer and the HUD.
#include "sim/restaurant.h"

#include <algorithm>

#include "texture.h"

#include "sim/gamedraw.h"

namespace {
// Draws the state that the last tick left behind, from back to front, so the order of the calls
// decides what covers what. Draw paints the look and then the floor, where tables and waitress are
// sorted by their y; DrawHud is a separate call for the layer on top. Both skip their work when
// the 2D bracket cannot draw. Of the restaurant's own fields they change only mDrawList, which is
// refilled for each picture.
constexpr float kClockCentreX = 726.0f;
constexpr float kClockCentreY = 68.0f;
constexpr float kForkTimerX = 778.0f;
constexpr float kForkTimerY = 23.0f;
constexpr float kForkTimerPivotX = 116.0f;
constexpr float kForkTimerPivotY = 18.0f;
constexpr float kClosingBannerTime = 1.0f;  // seconds the closing-time banner shows
constexpr float kMimeX = 80.0f;
constexpr float kMimeY = 545.0f;
// The branch's sign hangs where the neon sign of the upgraded look does.
constexpr float kSignX = 452.0f;
constexpr float kSignY = 83.0f;
}  // namespace

void TRestaurant::Draw()
{
    // Has to finish before DrawFloor opens its own bracket, and lies beneath everything else.
    DrawLook();
    DrawFloor();
}

void TRestaurant::DrawLook()
{
    // The look opens its own 2D bracket.
    mUpgrades.Draw();
}

void TRestaurant::DrawFloor()
{
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    if (mSign)
        mSign->DrawSprite(TVector2{kSignX, kSignY}, 1.0f, 1.0f, 0.0f, 0);
    if (!IsEndless()) {
        DrawHudTexture(kHudClock, kClockCentreX, kClockCentreY);
        // A picture that is not there is skipped, here and in DrawHudTexture.
        if (const auto& hand = GetHudTexture(kHudForkTimer)) {
            const TVector2 position{kForkTimerX, kForkTimerY};
            const TVector2 pivot{kForkTimerPivotX, kForkTimerPivotY};
            hand->DrawSprite(&position, 1.0f, 1.0f, mHandAngle, &pivot, 0);
        }
    }
    DrawStations();
    mDrawList.clear();
    // During the reveal, new tables appear only while blink is set, so they flash in step with the
    // look.
    const bool hideNew = mPhase.phase == kPhaseNewLook && !mPhase.blink;
    for (auto& table : mTables) {
        if (hideNew && table->IsNew())
            continue;
        mDrawList.push_back(TDrawEntry{table->GetPosition().y, nullptr, table.get()});
    }
    // The waitress's y is cut to a whole number to compare with the tables: 310.9 sorts as 310.
    mDrawList.push_back(TDrawEntry{static_cast<int>(mWaitress->GetY()), mWaitress.get(), nullptr});
    // A smaller y is drawn first, so whoever stands lower on the screen covers those behind. The
    // order of equal keys is not fixed.
    std::sort(mDrawList.begin(), mDrawList.end(), [](const TDrawEntry& a, const TDrawEntry& b) { return a.key < b.key; });
    for (const TDrawEntry& entry : mDrawList) {
        if (entry.table != nullptr)
            entry.table->Draw();
        else if (entry.waitress != nullptr)
            entry.waitress->Draw();
    }
    DrawQueue(mGroups);
    mPodium.Draw();
    if (mMaitred)
        mMime.Draw(kMimeX, kMimeY, 1.0f, 1.0f, 0.0f, 0);
    // Drawn last, so that tables and waiting groups do not cover the markers.
    mWaitress->DrawQueueMarkers();
}

void TRestaurant::DrawStations()
{
    mTicketStation.Draw();
    mCook.Draw();
    DrawHudTexture(kHudClosed, mLevelEnd.closingSignX, mClosingSignY);
    for (const auto& plate : mPlates)
        plate->Draw();
    mDishCart->Draw();
    // During the reveal the drink station shows with the new look, or all along when the level
    // that just ended had one.
    const bool drinkShows = mPhase.phase != kPhaseNewLook || mPhase.blink || mDrinks;
    if (drinkShows)
        mDrinkStation.Draw();
}

void TRestaurant::DrawHudTexture(THudTexture which, float x, float y) const
{
    if (const auto& texture = GetHudTexture(which))
        texture->DrawSprite(TVector2{x, y}, 1.0f, 1.0f, 0.0f, 0);
}

void TRestaurant::DrawFlash(THudTexture which, float time) const
{
    float y = 0.0f;
    // A false result means that no banner is due at this time, and y is not used.
    if (FlashPosition(time, &y))
        DrawHudTexture(which, kScreenWidth / 2.0f, y);
}

void TRestaurant::DrawHud()
{
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    if (!IsEndless()) {
        DrawFlash(kHudExpertScore, mExpertFlashTime);
        DrawFlash(kHudGoalCompleted, mGoalFlashTime);
        const float idle = mLevelEnd.idleTime;
        // The banner shows for the first second of idle time: at 0.5 it is drawn, at 0 or 1.0 it
        // is not.
        if (!mTutorial.IsActive() && idle > 0.0f && idle < kClosingBannerTime)
            DrawHudTexture(kHudClosingTime, kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    }
    mScore->DrawPopups();
    mTutorial.Draw();
}
