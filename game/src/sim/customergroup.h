// A party of customers from its arrival in the queue to its leaving: the group's state machine
// with its timers, its hearts (its mood), its tip, and the placing of its customers.
#pragma once
#include "displayhandler.h"

#include "data/customerconfig.h"

#include <list>
#include <memory>
#include <vector>

class TCustomer;
class TScoreKeeper;
class TSound;
class TSeating;
class TTexture;
class TTutorial;

constexpr int kMaxGroupSize = 8;
constexpr int kInitialHearts = 6;
constexpr int kMaxHearts = 10;
constexpr int kHeartRowRise = 50;          // the queue's heart row floats this far above the group
constexpr float kHeartScale = 1.67f;

class TCustomerGroup;
// The queue of waiting groups, owned.
using TGroupList = std::list<std::unique_ptr<TCustomerGroup>>;

class TCustomerGroup {
public:
    // count customers (1 to 8) of the given colours, with a copy of the type's settings.
    TCustomerGroup(int count, const int* colours, const TGroupType& type);
    ~TCustomerGroup();
    TCustomerGroup(const TCustomerGroup&) = delete;
    TCustomerGroup& operator=(const TCustomerGroup&) = delete;

    // One tick; false when the group is gone (its owner deletes it).
    bool Update(float dt, TScoreKeeper& scoreKeeper, TTutorial& tutorial);
    // Changes state, with the early-service bonus when bonusAllowed.
    void SetState(int state, bool bonusAllowed);
    // Adds hearts, at most 10 in all.
    void AddHearts(int n);
    // The current state's interval from its times and the multipliers.
    void RecomputeInterval();
    // The waitress served drinks: the hearts come when every customer has finished drinking.
    void StartDrinks(int hearts);
    // Asks each customer's chair for its colour bonus; colorMood hearts per chair that scored.
    void ScoreChairColours(TSeating& table, TScoreKeeper& scoreKeeper);

    int GetTip() const;
    // The negated leave penalty (points to add when the group walks out).
    int GetLeavePenalty() const;
    int GetState() const { return mState; }
    TIntPoint GetPosition() const { return {mX, mY}; }
    bool IsAtTable() const { return mAtTable; }
    // The standing pose for the hearts while in the queue (0 elsewhere).
    int GetQueueMood() const;
    // The share of the state's configured duration that has passed (0 without a duration).
    float GetStateProgress() const;

    // The customer under the point becomes the hovered one; false when none.
    bool FindCustomerAt(const TIntPoint& point);
    // The customer under the point shows its rollover pose; false when none.
    bool HighlightCustomerAt(const TIntPoint& point);
    void ClearRollover();
    // Back to the queue (or following the mouse): state 0, everyone on the point.
    void MoveTo(const TIntPoint& point);
    // Over a table: the hovered customer takes the seat nearest the point, the others the next ones.
    void PlaceAtTable(const TIntPoint& point, TSeating& table);

    void DrawLegs();
    // Every customer (flag: the waitress carries this table's food), then the hearts.
    void Draw(bool foodCarried);
    void DrawHearts();

    int GetHearts() const { return mHearts; }
    float GetInterval() const { return mInterval; }
    int GetTableNumber() const { return mTableNumber; }
    bool AreDrinksPending() const { return mDrinksPending; }
    int GetCustomerCount() const { return static_cast<int>(mCustomers.size()); }
    const std::vector<std::unique_ptr<TCustomer>>& GetCustomers() const { return mCustomers; }
    const std::vector<TCustomer*>& GetDrawingOrder() const { return mDrawingOrder; }
    TCustomer* GetHoveredCustomer() const { return mHovered; }
    TIntPoint GetHeartRow() const { return {mHeartRowX, mHeartRowY}; }
    void SetTimeMultiplier(float value) { mTimeMultiplier = value; }
    void SetStereoMultiplier(float value) { mStereoMultiplier = value; }
    void SetMaitredMultiplier(float value) { mMaitredMultiplier = value; }
    float GetTimeMultiplier() const { return mTimeMultiplier; }
    float GetStereoMultiplier() const { return mStereoMultiplier; }
    float GetMaitredMultiplier() const { return mMaitredMultiplier; }

private:
    bool IsPassive(int state) const;
    const TGroupStateSettings& StateSettings(int state) const;
    // Sorts the drawing order by ascending integer y, keeping the list order of equals.
    void SortDrawingOrder();
    void RefreshMoods(bool heartsChanged);

    TGroupType mType;
    std::vector<std::unique_ptr<TCustomer>> mCustomers;
    std::vector<TCustomer*> mDrawingOrder;  // the same customers
    int mState = 0;
    int mX = 0;
    int mY = 0;
    TCustomer* mHovered = nullptr;
    bool mAtTable = false;
    int mTableNumber = 0;
    float mTimer = 0.0f;
    float mStateTime = 0.0f;
    int mHearts = kInitialHearts;
    int mHeartRowX = 0;
    int mHeartRowY = 0;
    std::shared_ptr<TTexture> mHeartImage;
    float mInterval = 0.0f;
    float mTimeMultiplier = 1.0f;
    float mStereoMultiplier = 1.0f;
    float mMaitredMultiplier = 1.0f;
    bool mDrinksPending = false;
    int mPendingHearts = 0;
    std::shared_ptr<TSound> mHeartSound;
    std::shared_ptr<TSound> mCheckSound;
};
