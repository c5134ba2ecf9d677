// The pick-up counter: food plates that cook an order for one table and show it on a tray when
// it is ready.
#pragma once
#include "rect.h"

#include "sim/station.h"
#include "sim/tray.h"

#include <memory>
#include <vector>

class TAnimationPlayer;
class TSound;
class TTextLine;
class TTexture;

constexpr int kFoodPlateCount = 20;
constexpr int kFoodPlateY = 148;
constexpr int kFoodPlateColumns = 4;
constexpr int kFoodPlateFirstX = 390;
constexpr int kFoodPlateSpacing = 50;

class TFoodPlate final : public TStation {
public:
    TFoodPlate(float readyTime, int x, int y);
    ~TFoodPlate();
    TFoodPlate(const TFoodPlate&) = delete;
    TFoodPlate& operator=(const TFoodPlate&) = delete;

    // Starts cooking an order of the table.
    void StartCooking(int table);
    // Drops the order.
    void Cancel() { mBusy = false; }
    bool IsBusy() const { return mBusy; }
    bool IsReady() const { return mBusy && mCookingTimer >= mReadyTime; }
    bool IsCooking() const { return mBusy && mCookingTimer < mReadyTime; }
    // Cooks; the food's becoming ready is reported once.
    void Update(float dt, TTutorial& tutorial);
    void Draw();

    void GetPosition(TIntPoint& point) const override { point = {mX, mY}; }
    // A ready plate's tray, while the tutorial allows picking it up.
    bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const override;
    // The waitress picks the food up into a free hand.
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) override;

    int GetTableNumber() const { return mTableNumber; }
    float GetReadyTime() const { return mReadyTime; }
    void SetReadyTime(float seconds) { mReadyTime = seconds; }

private:
    std::unique_ptr<TAnimationPlayer> mPuff;
    std::unique_ptr<TTray> mTray;
    bool mBusy = false;
    int mTableNumber = 0;
    int mX = 0;
    int mY = 0;
    float mCookingTimer = 0.0f;
    float mReadyTime = 0.0f;
    std::shared_ptr<TSound> mReadySounds[2];
    std::shared_ptr<TSound> mPickUpSound;
};

using TFoodPlateList = std::vector<std::unique_ptr<TFoodPlate>>;

// The counter's 20 plates for a level, five at each of the four counter places.
void CreateFoodPlates(TFoodPlateList& plates, float readyTime);
// The first plate that is not busy, or null.
TFoodPlate* FindFreePlate(const TFoodPlateList& plates);
// Starts the order on the first plate that is not busy; false when every plate is busy.
bool CookOnFirstFreePlate(const TFoodPlateList& plates, int table);
// A table that lost its group: every plate cooking or ready for it is cancelled.
void CancelFoodForTable(const TFoodPlateList& plates, int table);
