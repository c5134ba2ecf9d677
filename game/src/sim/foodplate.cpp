/*
 * Each plate carries one order through cooking, ready and picked up, using only a busy flag and a
 * timer measured against the ready time. StartCooking sets both, Update announces the moment the
 * food is done, and OnWaitressArrive or Cancel frees the plate by clearing the flag. The free
 * functions at the end work on the whole list, so callers needn't choose a plate themselves.
 */
#include "sim/foodplate.h"

#include "animation.h"
#include "texture.h"

#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "sim/tutorial.h"
#include "sim/waitress.h"

TFoodPlate::TFoodPlate(float readyTime, int x, int y)
    : mPuff(std::make_unique<TAnimationPlayer>()), mTray(std::make_unique<TTray>()), mX(x), mY(y), mReadyTime(readyTime)
{
    mPuff->Load("ui/foodpoof.xml", TString(), TString());
    for (auto& sound : mReadySounds)
        sound = LoadEffect("audio/sfx/sfx_food_ready_1_snd.ogg");
    mPickUpSound = LoadEffect("audio/sfx/sfx_pickup_food_1_snd.ogg");
}

TFoodPlate::~TFoodPlate() = default;

void TFoodPlate::StartCooking(int table)
{
    mBusy = true;
    mTableNumber = table;
    mCookingTimer = 0.0f;
}

void TFoodPlate::Update(float dt, TTutorial& tutorial)
{
    // Taken before the timer advances, so the event, sound and puff happen only in the tick that
    // crosses the ready time. With a ready time of 5, going from 4.9 to 5.1 triggers them and the
    // next tick doesn't.
    const bool wasReady = IsReady();
    mCookingTimer += dt;
    if (!mBusy || wasReady || mCookingTimer < mReadyTime)
        return;
    tutorial.OnEvent(kTutorialFoodReady, mTableNumber);
    PlayOneOf(mReadySounds);
    mPuff->Play("DoAnim", false);
}

void TFoodPlate::Draw()
{
    if (!IsReady())
        return;
    // Table numbers count from 0 internally, so the tray gets the number plus one.
    mTray->Draw(static_cast<float>(mX), static_cast<float>(mY), mTableNumber + 1);
    if (!mPuff->IsPlaying())
        return;
    TDraw2d pass;
    if (pass.CanDraw())
        DrawPlayerAt(mPuff.get(), static_cast<float>(mX), static_cast<float>(mY), 1.0f, 1.0f);
}

bool TFoodPlate::HitTest(const TIntPoint& point, const TTutorial& tutorial) const
{
    if (!tutorial.Allows(kTutorialFoodPickedUp, mTableNumber) || !IsReady())
        return false;
    const TRect rect = mTray->GetRect();
    return point.x >= rect.left + mX && point.x <= rect.right + mX && point.y >= rect.top + mY &&
           point.y <= rect.bottom + mY;
}

bool TFoodPlate::OnWaitressArrive(TWaitress& waitress, TScoreKeeper&, TTutorial& tutorial)
{
    // The plate must be ready before TakeItem is tried; when she can't take the food, it stays
    // here for another visit.
    if (!IsReady() || !waitress.TakeItem(kItemFood, mTableNumber))
        return false;
    tutorial.OnEvent(kTutorialFoodPickedUp, mTableNumber);
    PlayOnce(mPickUpSound);
    mBusy = false;
    return true;
}

void CreateFoodPlates(TFoodPlateList& plates, float readyTime)
{
    // Plates 0 to 3 stand at x = 390, 440, 490 and 540; plate 4 is back at 390, on the same spot
    // as plate 0.
    for (int i = 0; i < kFoodPlateCount; ++i)
        plates.push_back(std::make_unique<TFoodPlate>(
            readyTime, kFoodPlateFirstX + (i % kFoodPlateColumns) * kFoodPlateSpacing, kFoodPlateY));
}

TFoodPlate* FindFreePlate(const TFoodPlateList& plates)
{
    for (const auto& plate : plates) {
        if (!plate->IsBusy())
            return plate.get();
    }
    return nullptr;
}

bool CookOnFirstFreePlate(const TFoodPlateList& plates, int table)
{
    TFoodPlate* plate = FindFreePlate(plates);
    if (!plate)
        return false;
    plate->StartCooking(table);
    return true;
}

void CancelFoodForTable(const TFoodPlateList& plates, int table)
{
    // Goes through the whole list without stopping at a match, because one table may hold several
    // plates.
    for (const auto& plate : plates) {
        if (plate->IsBusy() && plate->GetTableNumber() == table)
            plate->Cancel();
    }
}
