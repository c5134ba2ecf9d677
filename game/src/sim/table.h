// A restaurant table with its chairs: a station of the waitress that runs the next service
// step for its seated group, keeps the plates and the dirty dishes, and seats the customers.
#pragma once
#include "animation.h"
#include "rect.h"
#include "tstring.h"

#include "sim/foodplate.h"
#include "sim/seating.h"
#include "sim/station.h"

#include <memory>
#include <vector>

class TAnimationPlayer;
class TChair;
class TCustomerGroup;
class TSound;
class TTextLine;
class TTexture;

constexpr int kTableRise = 20;            // the table's rectangle and station point sit this far up
constexpr int kDropRectLeftWiden = 15;
constexpr int kDropRectRightWiden = 5;
constexpr int kFinishedPlateFrame = 4;
constexpr int kFoodPictureCount = 3;

// The geometry of a table picture's first frame: its rectangle (relative to the registration
// point) and its anchors ("chair1" and on, "shadow", "heart", "number", "dirt", "plate1" and on).
struct TTableShape {
    TRect frame;
    std::vector<TAnimationAnchor> anchors;

    // The shape of the picture; empty without one.
    static TTableShape Of(const TAnimatedTexture* picture);
    // The first anchor of that name; false (offset untouched) when there is none.
    bool FindAnchor(const TString& name, TIntPoint& offset) const;
};

class TTable final : public TStation, public TSeating {
public:
    // A table of the kind (2, 4 or 6 seats) at the layout's point, with the layout's chair
    // colours; its shape is the table picture's unless one is given.
    TTable(int number, int seatCount, const std::vector<int>& colours, int x, int y,
           const TTableShape* shape = nullptr);
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // The station point: the middle of the table's top, 20 px up.
    void GetPosition(TIntPoint& point) const override;
    // The station point 20 px down.
    void GetMarkerPoint(TIntPoint& point) const override;
    // The point is on the table and the tutorial allows every step the table offers now.
    bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const override;
    // One service step: the group's own, else clearing the dishes, else handing over a drink.
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) override;

    // The number of chairs (every per-seat array has this size).
    int GetSeatCount() const override { return static_cast<int>(mChairs.size()); }
    // The table's kind: 2, 4 or 6.
    int GetKindSeatCount() const { return mKindSeatCount; }
    // The table picture and every chair, 20 px up.
    TRect GetRect() const;
    // The rectangle a dragged group is dropped into.
    TRect GetDropRect() const;
    // TSeating
    int GetNearestSeat(const TIntPoint& point) const override;
    void SetSeatTaken(int seat, bool taken) override;
    TIntPoint GetSeatPlace(int seat, bool& mirrored) const override;
    TIntPoint GetHeartPoint() const override;
    // The group dragged over the table (null: none).
    void SetPreviewGroup(TCustomerGroup* group);
    // The player dropped the group here; the table owns it from now on.
    void SeatGroup(std::unique_ptr<TCustomerGroup> group, TScoreKeeper& scoreKeeper);
    bool ScoreChair(int seat, int colour, TScoreKeeper& scoreKeeper) override;
    // One tick; false when a ditching group has just left.
    bool Update(float dt, TWaitress& waitress, const TFoodPlateList& plates, TScoreKeeper& scoreKeeper,
                TTutorial& tutorial);
    void Draw();

    TIntPoint GetPosition() const override { return {mX, mY}; }
    int GetNumber() const override { return mNumber; }
    int GetLayoutX() const { return mLayoutX; }
    int GetLayoutY() const { return mLayoutY; }
    bool IsNew() const { return mNew; }
    void SetNew(bool isNew) { mNew = isNew; }
    TCustomerGroup* GetGroup() const { return mGroup.get(); }
    TCustomerGroup* GetPreviewGroup() const { return mPreviewGroup; }
    bool IsDirty() const { return mDirty; }
    bool IsFoodCarried() const { return mFoodCarried; }
    bool IsFoodQueued() const { return mFoodQueued; }
    bool IsPlateLeft(int seat) const;
    const std::vector<std::unique_ptr<TChair>>& GetChairs() const { return mChairs; }

private:
    // The table picture's frame 0 at the table, 20 px up.
    TRect GetPictureRect() const;
    // Anchor of the table's shape, as an offset from the table.
    bool GetAnchor(const TString& name, TIntPoint& offset) const;
    // The waitress takes the dishes when she has a free hand.
    bool TryClear(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial);
    bool TryHandOverDrink(TWaitress& waitress);
    void Award(TScoreKeeper& scoreKeeper, int kind) const;
    void DrawPlates();

    int mKindSeatCount = 0;
    int mNumber = 0;
    int mX = 0;
    int mY = 0;
    int mLayoutX = 0;
    int mLayoutY = 0;
    TIntPoint mShadowPoint;
    TIntPoint mStationPoint;
    std::shared_ptr<TAnimatedTexture> mPicture;
    TTableShape mShape;
    std::shared_ptr<TTexture> mCheckPicture;
    std::shared_ptr<TTexture> mDirtPicture;
    std::shared_ptr<TTexture> mNumberPicture;
    std::shared_ptr<TTexture> mHighlightedNumberPicture;
    std::shared_ptr<TTexture> mClosedMenuPicture;
    std::shared_ptr<TTexture> mShadowPicture;
    TTextLine* mNumberText = nullptr;          // owned
    std::vector<std::unique_ptr<TChair>> mChairs;  // the position is the seat index
    std::vector<TChair*> mChairDrawingOrder;   // the same chairs
    std::unique_ptr<TCustomerGroup> mGroup;
    TCustomerGroup* mPreviewGroup = nullptr;
    bool mDirty = false;
    std::vector<bool> mPlateLeft;              // per chair
    bool mFoodCarried = false;
    bool mFoodQueued = false;
    std::vector<std::unique_ptr<TAnimationPlayer>> mPlates;  // per chair
    std::shared_ptr<TSound> mServeSound;
    std::shared_ptr<TSound> mOrderSound;
    bool mNew = false;
};
