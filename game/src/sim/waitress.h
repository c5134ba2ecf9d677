// The heroine the player directs: two hands of items, a first-in first-out queue of stations
// she walks to along the path grid, and the poses that show where she walks and what she carries.
#pragma once
#include "xml.h"

#include "sim/pathgrid.h"
#include "sim/tray.h"

#include <deque>
#include <memory>

class TAnimationPlayer;
class TScoreKeeper;
class TStation;
class TTexture;
class TTutorial;

enum ItemKind {
    kItemNone = 0,
    kItemOrder = 1,
    kItemFood = 2,
    kItemDishes = 3,
    kItemDrinks = 4,
};

enum TWaitressFacing {
    kFacingForward = 0,
    kFacingLeft = 1,
    kFacingRight = 2,
    kFacingBackward = 3,
    kFacingStill = 4,
};

constexpr int kWaitressHands = 2;
constexpr float kWaitressStartX = 300.0f;
constexpr float kWaitressStartY = 190.0f;
constexpr float kWaitressIdleSeconds = 3.0f;  // standing empty-handed this long starts an idle animation
constexpr int kWaitressIdleAnimations = 3;
constexpr int kQueueMarkersPerStation = 3;
constexpr int kItemTextureSlots = 6;          // kinds 0 to 4 and the queue marker
constexpr int kQueueMarkerSlot = 5;

struct TWaitressHand {
    int kind = kItemNone;
    int value = 0;
};

class TWaitress {
public:
    // Loads her animations and pictures and reads her speed from the parsed global settings.
    explicit TWaitress(const TXmlNode& settings);
    virtual ~TWaitress();
    TWaitress(const TWaitress&) = delete;
    TWaitress& operator=(const TWaitress&) = delete;

    // Start of a level: empty hands and queue, back at her start point.
    void Reset();
    // The tables block her path grid.
    template <typename List>
    void BlockTables(const List& tables)
    {
        mPathGrid.BlockRects(tables, kTableBlockMargin);
    }
    // Puts the item into the first free hand; false when both are full.
    bool TakeItem(int kind, int value);
    // Removes the first hand holding the kind with that value (any value for -1); its value, or -1.
    int RemoveItem(int kind, int value);
    bool HasItem(int kind, int value) const;
    int GetItemCount() const;
    // Appends a station to her queue (she sets off when it was empty).
    void QueueStation(TStation* station);
    bool IsQueued(const TStation* station) const;
    // One tick; true only when she served a station and another one is still queued.
    bool Update(float dt, TScoreKeeper& scoreKeeper, TTutorial& tutorial);
    void Draw();
    // The checkmarks on the stations of her queue.
    void DrawQueueMarkers();

    float GetX() const { return mX; }
    float GetY() const { return mY; }
    int GetFacing() const { return mFacing; }
    const TWaitressHand& GetHand(int index) const { return mHands[index]; }
    const std::deque<TStation*>& GetQueue() const { return mQueue; }
    float GetSpeed() const { return mSpeed; }
    void SetSpeedMultiplier(float multiplier) { mSpeedMultiplier = multiplier; }
    float GetSpeedMultiplier() const { return mSpeedMultiplier; }
    TPathGrid& GetPathGrid() { return mPathGrid; }
    TAnimationPlayer& GetUpperPlayer() { return *mUpper; }
    TAnimationPlayer& GetIdlePlayer() { return *mIdle; }

private:
    static const char* Direction(int facing);
    // The upper pose for the items held: walking, or standing when empty-handed and not walking.
    void PlayUpper(bool walking);
    void HeadFor(TStation* station);

    int mFacing = kFacingForward;
    TWaitressHand mHands[kWaitressHands];
    std::unique_ptr<TAnimationPlayer> mUpper;
    std::unique_ptr<TAnimationPlayer> mLower;
    std::unique_ptr<TAnimationPlayer> mIdle;
    float mIdleTimer = 0.0f;
    std::shared_ptr<TTexture> mItemTextures[kItemTextureSlots];
    std::unique_ptr<TTray> mTray;
    TPathGrid mPathGrid;
    float mX = kWaitressStartX;
    float mY = kWaitressStartY;
    std::deque<TStation*> mQueue;
    float mSpeed = 0.0f;
    float mSpeedMultiplier = 1.0f;
};
