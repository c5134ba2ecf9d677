/*
 * Runs one table from the arrival of a group to the clearing of its dishes. The constructor fixes
 * the geometry from the picture's anchors, and chairs, plates and leftover flags then share the
 * seat index. SeatGroup takes over a group, OnWaitressArrive moves it on one service step
 * according to its state, and Update ticks it and frees the chairs once it has gone. Update also
 * refreshes the two food flags, which HitTest and Draw read until the next tick. The dirty flag
 * outlives the group, so dishes can remain on an empty table.
 */
#include "sim/table.h"

#include "animation.h"
#include "saturate.h"
#include "sys/random.h"
#include "textline.h"
#include "texture.h"

#include "sim/chair.h"
#include "sim/customergroup.h"
#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "sim/pathgrid.h"
#include "sim/scorekeeper.h"
#include "sim/tutorial.h"
#include "sim/waitress.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNumberBox = 30;
constexpr int kNumberBoxOffset = 17;  // the number's box starts this far left of and above its anchor
constexpr int kNumberTextSize = 25;
constexpr const char* kNumberFont = "assets/fonts/arial.mvec";
constexpr float kShadowAlpha = 0.25f;
constexpr float kMarkerDrop = 20.0f;
// Starting value of the nearest-seat search; a chair has to be closer than this to be found.
constexpr float kNoBestDistance = 10000000.0f;

TRect Offset(const TRect& rect, int dx, int dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

TTableShape TTableShape::Of(const TAnimatedTexture* picture)
{
    TTableShape shape;
    // Without a frame the shape has no anchors, so a table built from it gets no chairs.
    if (!picture || picture->GetFrameCount() < 1)
        return shape;
    shape.frame = picture->GetFrameRect(0);
    shape.anchors = picture->GetAnimationData().frames[0].anchors;
    return shape;
}

bool TTableShape::FindAnchor(const TString& name, TIntPoint& offset) const
{
    for (const TAnimationAnchor& anchor : anchors) {
        if (anchor.name == name) {
            offset = {anchor.x, anchor.y};
            return true;
        }
    }
    return false;
}

// The order matters: the shape comes first, then the move onto the grid, and only then the points
// and chairs computed from mX and mY. mLayoutX and mLayoutY keep the original point, by which the
// restaurant recognises a table that already exists.
TTable::TTable(int number, int seatCount, const std::vector<int>& colours, int x, int y, const TTableShape* shape)
    : mKindSeatCount(seatCount), mNumber(number), mX(x), mY(y), mLayoutX(x), mLayoutY(y)
{
    mPicture = TAnimatedTexture::Get(TString::FormatString("restaurants/diner/tables/%dtop.xml", seatCount), TString(),
                                     TString());
    mShape = shape ? *shape : TTableShape::Of(mPicture.get());
    mDirtPicture = TTexture::Get(TString::FormatString("furniture/dirt%dtop", seatCount), 0);
    // The table's top edge lies on the path grid, so the waitress's cells fit around it.
    while (GetPictureRect().top % kPathCellSize != 0)
        --mY;
    TIntPoint shadow;
    GetAnchor("shadow", shadow);
    mShadowPoint = {mX + shadow.x, mY + shadow.y};
    mNumberPicture = TTexture::Get("ui/tablenumber", 0);
    mHighlightedNumberPicture = TTexture::Get("ui/tablenumberup", 0);
    mClosedMenuPicture = TTexture::Get("accessories/menu_down", 0);
    mShadowPicture = TTexture::Get("restaurants/tableshadow", 0);

    // The middle is relative to the registration point, as the anchors are: a frame from -40 to 60
    // gives 10, and a chair at 10 or less counts as being on the left.
    const int middle = mShape.frame.left + (mShape.frame.right - mShape.frame.left) / 2;
    // The anchors decide the number of chairs, not seatCount. The search ends at the first missing
    // name, so with chair1, chair2 and chair4 the table gets two chairs.
    for (int i = 1;; ++i) {
        TIntPoint anchor;
        if (!mShape.FindAnchor(TString::FormatString("chair%d", i), anchor))
            break;
        // A colour list shorter than the chairs is allowed; the remaining chairs get no colour.
        const int colour = i - 1 < static_cast<int>(colours.size()) ? colours[i - 1] : kChairNoColour;
        mChairs.push_back(std::make_unique<TChair>(mX + anchor.x, mY + anchor.y, colour, anchor.x <= middle));
        mChairDrawingOrder.push_back(mChairs.back().get());
    }
    // Chairs lower on the screen are drawn later and cover those behind them, and equal heights
    // keep seat order. Only this list is sorted, because a position in mChairs is the seat number.
    std::stable_sort(mChairDrawingOrder.begin(), mChairDrawingOrder.end(),
                     [](const TChair* a, const TChair* b) { return a->GetY() < b->GetY(); });

    mCheckPicture = TTexture::Get("ui/check", 0);
    const TRect top = GetPictureRect();
    // Taken after the move onto the grid; it is not recomputed, so the table must stay put from
    // here on.
    mStationPoint = {top.left + (top.right - top.left) / 2, top.top};
    // Table numbers count from 0, while the player sees them from 1.
    mNumberText = TTextLine::Create(TString::FormatString("%d", mNumber + 1), kNumberBox, kNumberBox,
                                    TTextLine::kHAlignCenter | TTextLine::kVAlignCenter, kNumberFont, kNumberTextSize,
                                    TColor{0.0f, 0.0f, 0.0f, 1.0f});
    mServeSound = LoadEffect("audio/sfx/sfx_deliver_food_1_snd.ogg");
    mOrderSound = LoadEffect("audio/sfx/sfx_pencil_write_2.ogg");
    // Sized after the chairs exist, because the seat index is used on this array and on mPlates
    // without a further check.
    mPlateLeft.assign(mChairs.size(), false);
    for (size_t i = 0; i < mChairs.size(); ++i) {
        auto plate = std::make_unique<TAnimationPlayer>();
        // The remainder is shifted by one to match the file names: a remainder of 2 loads
        // food3.xml.
        plate->Load(TString::FormatString("restaurants/diner/food/food%d.xml", sys::Random() % kFoodPictureCount + 1),
                    TString(), TString());
        mPlates.push_back(std::move(plate));
    }
}

TTable::~TTable()
{
    mPlates.clear();
    mGroup.reset();
    // The text line is a plain pointer, so nothing else releases it.
    DeleteTextLine(mNumberText);
}

TRect TTable::GetPictureRect() const
{
    // With a frame top of -50 and the table at y 300, the top edge is 300 - 50 - 20 = 230.
    return Offset(mShape.frame, mX, mY - kTableRise);
}

bool TTable::GetAnchor(const TString& name, TIntPoint& offset) const
{
    // Cleared first, so a missing anchor yields the table's own point for callers that ignore the
    // result.
    offset = {};
    return mShape.FindAnchor(name, offset);
}

void TTable::GetPosition(TIntPoint& point) const
{
    point = mStationPoint;
}

void TTable::GetMarkerPoint(TIntPoint& point) const
{
    point = {mStationPoint.x, mStationPoint.y + static_cast<int>(kMarkerDrop)};
}

TRect TTable::GetRect() const
{
    // The union is built without the lift, and the result is then raised as a whole, so table and
    // chairs move up together.
    TRect rect = Offset(mShape.frame, mX, mY);
    for (const auto& chair : mChairs)
        rect.Union(rect, chair->GetRect());
    return Offset(rect, 0, -kTableRise);
}

TRect TTable::GetDropRect() const
{
    // Adding the rise back cancels the lift in GetRect, so groups are dropped on the unraised
    // area.
    TRect rect = Offset(GetRect(), 0, kTableRise);
    rect.left -= kDropRectLeftWiden;
    rect.right += kDropRectRightWiden;
    return rect;
}

// Measures to the centre of each chair, whether taken or not. The comparison is strict, so of two
// equally near chairs the lower seat wins.
int TTable::GetNearestSeat(const TIntPoint& point) const
{
    int best = -1;
    float bestDistance = kNoBestDistance;
    for (size_t i = 0; i < mChairs.size(); ++i) {
        const TRect rect = mChairs[i]->GetRect();
        const float cx = static_cast<float>(rect.left) + static_cast<float>(rect.right - rect.left) * 0.5f;
        const float cy = static_cast<float>(rect.top) + static_cast<float>(rect.bottom - rect.top) * 0.5f;
        const float dx = static_cast<float>(point.x) - cx;
        const float dy = static_cast<float>(point.y) - cy;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void TTable::SetSeatTaken(int seat, bool taken)
{
    if (seat >= 0 && seat < GetSeatCount())
        mChairs[seat]->SetTaken(taken);
}

TIntPoint TTable::GetSeatPlace(int seat, bool& mirrored) const
{
    // Set before the range check so that the caller gets a defined value for a bad seat too.
    mirrored = false;
    if (seat < 0 || seat >= GetSeatCount())
        return {};
    return mChairs[seat]->GetSeatPoint(mirrored);
}

TIntPoint TTable::GetHeartPoint() const
{
    TIntPoint heart;
    GetAnchor("heart", heart);
    return {mX + heart.x, mY + heart.y};
}

bool TTable::IsPlateLeft(int seat) const
{
    return seat >= 0 && seat < static_cast<int>(mPlateLeft.size()) && mPlateLeft[seat];
}

void TTable::SetPreviewGroup(TCustomerGroup* group)
{
    // Only borrowed: whoever sets the preview must clear it before that group is destroyed, since
    // Draw uses the pointer.
    mPreviewGroup = group;
    mFoodCarried = false;
    mFoodQueued = false;
}

void TTable::SeatGroup(std::unique_ptr<TCustomerGroup> group, TScoreKeeper& scoreKeeper)
{
    mPreviewGroup = nullptr;
    mFoodCarried = false;
    mFoodQueued = false;
    mGroup = std::move(group);
    // The group gets the table as its seating and can score its seats through ScoreChair, so the
    // chairs must be complete by now.
    if (mGroup)
        mGroup->ScoreChairColours(*this, scoreKeeper);
    // The flags stay off until Update sees the group leave.
    for (const auto& chair : mChairs)
        chair->SetShowFlag(false);
}

bool TTable::ScoreChair(int seat, int colour, TScoreKeeper& scoreKeeper)
{
    if (seat < 0 || seat >= GetSeatCount())
        return false;
    return mChairs[seat]->ScoreColour(colour, scoreKeeper);
}

void TTable::Award(TScoreKeeper& scoreKeeper, int kind) const
{
    scoreKeeper.AwardAction(kind, static_cast<float>(mX), static_cast<float>(mY - kTableRise));
}

bool TTable::TryClear(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial)
{
    // The dirty test comes first, so a clean table never puts dishes in her hands. If she cannot
    // take them, the table stays dirty and nothing is awarded.
    if (!mDirty || !waitress.TakeItem(kItemDishes, mNumber))
        return false;
    tutorial.OnEvent(kTutorialClearTable, mNumber);
    Award(scoreKeeper, kActionDishes);
    mDirty = false;
    std::fill(mPlateLeft.begin(), mPlateLeft.end(), false);
    return true;
}

bool TTable::TryHandOverDrink(TWaitress& waitress)
{
    // -1 means that she carries no drink; any other result is the number of hearts passed on to
    // the group.
    const int hearts = waitress.RemoveItem(kItemDrinks, -1);
    if (hearts == -1)
        return false;
    if (mGroup)
        mGroup->StartDrinks(hearts);
    return true;
}

// At most one step is done per visit. A state whose own step fails falls through to the drink, so
// a waitress without the ordered food can still hand over a drink.
bool TTable::OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial)
{
    const bool bonusAllowed = !tutorial.IsActive();
    if (!mGroup) {
        if (TryClear(waitress, scoreKeeper, tutorial))
            return true;
        // A drink with nobody to drink it stays in her hand.
        return false;
    }
    switch (mGroup->GetState()) {
    case kGroupReady:
        // The order needs a place in her hands; if that fails, the group stays ready and can be
        // visited again.
        if (waitress.TakeItem(kItemOrder, mNumber)) {
            tutorial.OnEvent(kTutorialTakeOrder, mNumber);
            Award(scoreKeeper, kActionTicket);
            mGroup->SetState(kGroupOrdered, bonusAllowed);
            PlayOnce(mOrderSound);
            return true;
        }
        break;
    case kGroupOrdered:
        if (waitress.RemoveItem(kItemFood, mNumber) != -1) {
            tutorial.OnEvent(kTutorialServeFood, mNumber);
            PlayOnce(mServeSound);
            Award(scoreKeeper, kActionFood);
            mGroup->SetState(kGroupEating, bonusAllowed);
            return true;
        }
        break;
    case kGroupCheck:
        // The table turns dirty while the group is still there scoring. A further visit in that
        // state reaches the default branch and can already clear the dishes.
        mDirty = true;
        tutorial.OnEvent(kTutorialTakeCheck, mNumber);
        Award(scoreKeeper, kActionCheck);
        mGroup->SetState(kGroupScoring, bonusAllowed);
        // Recorded now because Update marks every chair as free when the group leaves, and the
        // plates must remain visible after that.
        for (size_t i = 0; i < mChairs.size(); ++i)
            mPlateLeft[i] = mChairs[i]->IsTaken();
        return true;
    default:
        if (TryClear(waitress, scoreKeeper, tutorial))
            return true;
        break;
    }
    return TryHandOverDrink(waitress);
}

bool TTable::HitTest(const TIntPoint& point, const TTutorial& tutorial) const
{
    // During the tutorial, one pending step that is not allowed blocks the click, even if another
    // step here is allowed. A dirty table with a check waiting needs both permissions.
    if (tutorial.IsActive()) {
        const int state = mGroup ? mGroup->GetState() : -1;
        if (mFoodCarried && !tutorial.Allows(kTutorialServeFood, mNumber))
            return false;
        if (state == kGroupCheck && !tutorial.Allows(kTutorialTakeCheck, mNumber))
            return false;
        if (state == kGroupReady && !tutorial.Allows(kTutorialTakeOrder, mNumber))
            return false;
        if (mDirty && !tutorial.Allows(kTutorialClearTable, mNumber))
            return false;
    }
    return GetRect().Contains(point.x, point.y);
}

bool TTable::Update(float dt, TWaitress& waitress, const TFoodPlateList& plates, TScoreKeeper& scoreKeeper,
                    TTutorial& tutorial)
{
    bool ditched = false;
    // A false result from the group means that it is finished. Its state, position and penalty
    // must be read before the reset destroys it.
    if (mGroup && !mGroup->Update(dt, scoreKeeper, tutorial)) {
        if (mGroup->GetState() == kGroupDitching) {
            const TIntPoint at = mGroup->GetPosition();
            scoreKeeper.AddPoints(mGroup->GetLeavePenalty(), static_cast<float>(at.x), static_cast<float>(at.y));
            ditched = true;
        }
        // Food for this table has lost its customers, so it leaves her hands before the flags
        // below are computed.
        waitress.RemoveItem(kItemFood, mNumber);
        mGroup.reset();
        for (const auto& chair : mChairs) {
            chair->SetTaken(false);
            chair->SetShowFlag(true);
        }
    }
    mFoodCarried = waitress.HasItem(kItemFood, mNumber);
    mFoodQueued = false;
    for (const auto& plate : plates) {
        // Only a ready plate for this table that she is already due to fetch counts; one match is
        // enough.
        if (plate->IsReady() && plate->GetTableNumber() == mNumber && waitress.IsQueued(plate.get())) {
            mFoodQueued = true;
            break;
        }
    }
    return !ditched;
}

// Draws from back to front: shadow, chairs, legs, table top, number, dishes or check, plates, then
// the rest of the customers. Moving a step changes what covers what, such as the table top over
// the legs.
void TTable::Draw()
{
    TDraw2d check;
    if (!check.CanDraw())
        return;
    DrawSpriteAt(mShadowPicture, static_cast<float>(mShadowPoint.x), static_cast<float>(mShadowPoint.y), kShadowAlpha,
                 1.0f);
    for (TChair* chair : mChairDrawingOrder)
        chair->Draw();
    if (mGroup)
        mGroup->DrawLegs();
    else if (mPreviewGroup)
        mPreviewGroup->DrawLegs();

    if (mPicture)
        mPicture->DrawSprite(TVector2{static_cast<float>(mX), static_cast<float>(mY)}, 1.0f, 1.0f, 0.0f, 0);
    TIntPoint anchor;
    if (mGroup && mGroup->GetState() == kGroupOrdered && GetAnchor("number", anchor)) {
        const float ax = static_cast<float>(mX + anchor.x);
        const float ay = static_cast<float>(mY + anchor.y);
        // The highlighted number shows the player where the food she carries or is about to fetch
        // belongs.
        DrawSpriteAt(mFoodCarried || mFoodQueued ? mHighlightedNumberPicture : mNumberPicture, ax, ay, 1.0f, 1.0f);
        if (mNumberText) {
            // The 30 px box reaches from 17 px before the anchor to 13 px after it, in both
            // directions.
            const int left = mX + anchor.x - kNumberBoxOffset;
            const int top = mY + anchor.y - kNumberBoxOffset;
            mNumberText->Draw({left, top, left + kNumberBox, top + kNumberBox}, 1.0f, 0);
        }
    }
    if (GetAnchor("dirt", anchor)) {
        const float ax = static_cast<float>(mX + anchor.x);
        const float ay = static_cast<float>(mY + anchor.y);
        if (mDirty)
            DrawSpriteAt(mDirtPicture, ax, ay, 1.0f, 1.0f);
        if (mGroup && mGroup->GetState() == kGroupScoring)
            DrawSpriteAt(mCheckPicture, ax, ay, 1.0f, 1.0f);
    }
    DrawPlates();
    if (mGroup)
        mGroup->Draw(mFoodCarried);
    else if (mPreviewGroup)
        mPreviewGroup->Draw(false);
}

void TTable::DrawPlates()
{
    if (!mDirty && !mGroup)
        return;
    const int state = mGroup ? mGroup->GetState() : -1;
    int frame = kFinishedPlateFrame;
    // Progress picks the eating frame: 0.5 gives 0.5 * 4 = 2, and 1.0 gives 4. The minimum holds
    // the last frame if progress runs past 1. In other states the plates show the finished frame.
    if (state == kGroupEating)
        frame = std::min(SaturateCast<int>(mGroup->GetStateProgress() * kFinishedPlateFrame), kFinishedPlateFrame);
    for (auto& plate : mPlates)
        plate->SetCurrentFrame(frame);
    for (size_t i = 0; i < mChairs.size(); ++i) {
        TIntPoint anchor;
        // Unlike the search for chairs, a missing plate anchor skips just that seat.
        if (!GetAnchor(TString::FormatString("plate%d", static_cast<int>(i) + 1), anchor))
            continue;
        const float ax = static_cast<float>(mX + anchor.x);
        const float ay = static_cast<float>(mY + anchor.y);
        const bool taken = mChairs[i]->IsTaken();
        // Leftover plates are drawn whether or not the chair is taken, which keeps them visible
        // after the group has gone. Otherwise a seat needs a customer who is eating or waiting to
        // pay.
        if (mPlateLeft[i] || (taken && (state == kGroupEating || state == kGroupCheck)))
            DrawPlayerAt(mPlates[i].get(), ax, ay, 1.0f, 1.0f);
        else if (taken && state == kGroupReady)
            DrawSpriteAt(mClosedMenuPicture, ax, ay, 1.0f, 1.0f, 0.0f, mChairs[i]->IsMirrored());
    }
}
