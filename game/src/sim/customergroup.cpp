/*
 * Takes a customer group from the queue to its departure as a timed state machine, with patience
 * counted in hearts. In Update, active states move on when their interval ends, while passive ones
 * lose a heart per interval and wait for a caller's SetState; a false result means the group is
 * finished. SetState may award hearts, restarts the timers, poses the members and has the interval
 * recomputed. mCustomers owns the members, and mDrawingOrder holds plain pointers to them, sorted
 * by y, which must be sorted again after they move.
 */
#include "sim/customergroup.h"

#include "data/datatext.h"

#include "saturate.h"
#include "texture.h"

#include "sim/customer.h"
#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "sim/scorekeeper.h"
#include "sim/seating.h"
#include "sim/tutorial.h"

#include <algorithm>

namespace {

constexpr const char* kHeartSound = "audio/sfx/sfx_gain_heart_1.ogg";
constexpr const char* kCheckSound = "audio/sfx/sfx_bring_check_1_snd.ogg";
constexpr const char* kCustomerFolder = "customers/";
constexpr int kMadQueueHearts = 1;
constexpr int kUnhappyQueueHearts = 4;

} // namespace

TCustomerGroup::TCustomerGroup(int count, const int* colours, const TGroupType& type) : mType(type)
{
    // Limits the count to 0 through kMaxGroupSize. A colours array must hold at least that many
    // entries; a null one gives everybody colour 0.
    const int members = std::clamp(count, 0, kMaxGroupSize);
    const TString folder = TString(kCustomerFolder) + TString(mType.graphicType);
    for (int i = 0; i < members; ++i)
        mCustomers.push_back(std::make_unique<TCustomer>(colours ? colours[i] : 0, folder));
    SortDrawingOrder();
    mHeartImage = TTexture::Get("accessories/heart", 0);
    mHeartSound = LoadEffect(kHeartSound);
    mCheckSound = LoadEffect(kCheckSound);
}

TCustomerGroup::~TCustomerGroup()
{
    // The plain pointers go before the customers they point to.
    mDrawingOrder.clear();
    mCustomers.clear();
}

const TGroupStateSettings& TCustomerGroup::StateSettings(int state) const
{
    // A state outside the table reads these defaults instead of indexing past the array.
    static const TGroupStateSettings kUnconfigured;
    if (state < 0 || state >= kGroupStateCount)
        return kUnconfigured;
    return mType.states[state];
}

bool TCustomerGroup::IsPassive(int state) const
{
    return StateSettings(state).passive;
}

void TCustomerGroup::SortDrawingOrder()
{
    mDrawingOrder.clear();
    for (const auto& customer : mCustomers)
        mDrawingOrder.push_back(customer.get());
    // Smaller y is drawn first and so lies behind. Whole pixels are compared, so 120.2 and 120.9
    // count as equal, and the stable sort keeps such members in their original order rather than
    // swapping them.
    std::stable_sort(mDrawingOrder.begin(), mDrawingOrder.end(), [](const TCustomer* a, const TCustomer* b) {
        return static_cast<int>(a->GetY()) < static_cast<int>(b->GetY());
    });
}

bool TCustomerGroup::Update(float dt, TScoreKeeper& scoreKeeper, TTutorial& tutorial)
{
    // An active tutorial stops both the loss of hearts and the bonus for quick service.
    const bool bonusAllowed = !tutorial.IsActive();
    // Both timers stand still while anyone drinks, and the promised hearts arrive only when the
    // last drink has ended.
    if (mDrinksPending) {
        mDrinksPending = false;
        for (TCustomer* customer : mDrawingOrder) {
            customer->EndFinishedAnimations();
            mDrinksPending = mDrinksPending || customer->IsDrinking();
        }
        if (!mDrinksPending)
            AddHearts(mPendingHearts);
    } else {
        mTimer += dt;
        mStateTime += dt;
        if (!IsPassive(mState) && mInterval < mTimer) {
            switch (mState) {
            case kGroupDeciding:
                SetState(kGroupReady, bonusAllowed);
                tutorial.OnEvent(kTutorialReadyToOrder, mTableNumber);
                break;
            case kGroupEating:
                SetState(kGroupCheck, bonusAllowed);
                tutorial.OnEvent(kTutorialFinishedEating, mTableNumber);
                break;
            case kGroupScoring:
                SetState(kGroupLeaving, bonusAllowed);
                scoreKeeper.AddTip(GetTip(), static_cast<float>(mX), static_cast<float>(mY));
                PlayOnce(mCheckSound);
                break;
            case kGroupLeaving:
                tutorial.OnEvent(kTutorialGroupLeft, mTableNumber);
                return false;
            case kGroupDitching:
                return false;
            default:
                break;
            }
        } else if (IsPassive(mState) && bonusAllowed && mInterval < mTimer) {
            // Recomputed at each lost heart, so multipliers changed in the meantime apply to the
            // next one.
            RecomputeInterval();
            --mHearts;
            mTimer = 0.0f;
            if (mHearts <= 0) {
                // Out of hearts in the queue, the group is finished at once; at a table it passes
                // through the ditching state first.
                if (mState == kGroupWaiting)
                    return false;
                SetState(kGroupDitching, bonusAllowed);
            } else {
                for (TCustomer* customer : mDrawingOrder) {
                    customer->SetMood(GetQueueMood());
                    // Away from the queue each lost heart brings up the anger cloud, with the
                    // looping form reserved for the last heart left.
                    if (mState != kGroupWaiting)
                        customer->SetAngry(mHearts == 1);
                }
            }
        }
    }
    bool moved = false;
    // The call stands left of the "or" so that it runs for each member; the other way round, the
    // first one to move would keep the rest from updating.
    for (TCustomer* customer : mDrawingOrder)
        moved = customer->Update(dt) || moved;
    if (moved)
        SortDrawingOrder();
    return true;
}

void TCustomerGroup::RecomputeInterval()
{
    const TGroupStateSettings& settings = StateSettings(mState);
    // Passive states count the time until a heart is lost, the others the length of the state
    // itself.
    const float base = settings.passive ? settings.madMS : settings.durationMS;
    mInterval = base * mTimeMultiplier * kSecondsPerMs;
    if (mState == kGroupReady || mState == kGroupOrdered || mState == kGroupCheck || mState == kGroupSnack)
        mInterval *= mStereoMultiplier;
    if (mState == kGroupWaiting)
        mInterval *= mMaitredMultiplier;
    // Applied after the multipliers, so they cannot shorten the interval below the type's minimum:
    // with 3000 ms as the floor, 2.4 seconds becomes 3.
    const float floor = mType.minMS * kSecondsPerMs;
    if (floor > mInterval)
        mInterval = floor;
}

void TCustomerGroup::SetState(int state, bool bonusAllowed)
{
    const int old = mState;
    // Quick service pays hearts when a passive state other than 0 is left in time: with happyMS
    // 5000 and a multiplier of 1, leaving after 4 seconds earns them and after 5 does not.
    // mStateTime is used because mTimer restarts with each lost heart. This must come before the
    // state and times are overwritten.
    if (old > 0 && bonusAllowed && IsPassive(old) &&
        mStateTime < StateSettings(old).happyMS * kSecondsPerMs * mTimeMultiplier) {
        AddHearts(SaturateCast<int>(mType.timeMood));
    }
    mState = state;
    mTimer = 0.0f;
    mStateTime = 0.0f;
    for (const auto& customer : mCustomers) {
        // The scoring pose depends on the heart count, which already includes a bonus awarded
        // above.
        if (state == kGroupScoring)
            customer->PlayScoring(mHearts);
        else
            customer->SetState(state);
    }
    // Needs the new mState, so it comes after the assignment.
    RecomputeInterval();
}

void TCustomerGroup::RefreshMoods(bool heartsChanged)
{
    for (TCustomer* customer : mDrawingOrder) {
        customer->SetMood(GetQueueMood());
        if (heartsChanged)
            customer->PlayHeartGrow();
    }
}

void TCustomerGroup::AddHearts(int n)
{
    const int old = mHearts;
    // A negative mood from the data takes at most every heart (then the group leaves).
    mHearts = std::clamp(SaturatingAdd(old, n), 0, kMaxHearts);
    // Compared after clamping, so hearts added to a full row play neither the sound nor the
    // growing heart.
    const bool changed = mHearts != old;
    if (changed)
        PlayOnce(mHeartSound);
    RefreshMoods(changed);
}

void TCustomerGroup::StartDrinks(int hearts)
{
    mDrinksPending = true;
    // Held back until Update sees that nobody is drinking any more.
    mPendingHearts = hearts;
    for (TCustomer* customer : mDrawingOrder)
        customer->Drink();
}

void TCustomerGroup::ScoreChairColours(TSeating& table, TScoreKeeper& scoreKeeper)
{
    int count = 0;
    for (TCustomer* customer : mDrawingOrder) {
        // Relies on the seat numbers that PlaceAtTable gave the members.
        if (table.ScoreChair(customer->GetSeat(), customer->GetColour(), scoreKeeper))
            ++count;
    }
    // Matches are paid together: three of them with a colorMood of 2 add 6 hearts in one call, so
    // the sound plays once.
    if (count > 0)
        AddHearts(SaturatingMul(SaturateCast<int>(mType.colorMood), count));
}

int TCustomerGroup::GetTip() const
{
    // Five hearts at a moodTip of 4 plus two members at a baseTip of 10 give 40. The sum is made
    // in double and then limited to the int range.
    return SaturateCast<int>(static_cast<double>(mHearts) * mType.moodTip +
                             static_cast<double>(mCustomers.size()) * mType.baseTip);
}

int TCustomerGroup::GetLeavePenalty() const
{
    // The data's penalty changes sign here: 50 is returned as -50.
    return SaturateCast<int>(-static_cast<double>(mType.leavePenalty));
}

int TCustomerGroup::GetQueueMood() const
{
    if (mState != kGroupWaiting)
        return 0;
    // In the queue, 1 heart or fewer is mad (2), 2 to 4 unhappy (1), and 5 or more content (0).
    if (mHearts <= kMadQueueHearts)
        return 2;
    if (mHearts <= kUnhappyQueueHearts)
        return 1;
    return 0;
}

float TCustomerGroup::GetStateProgress() const
{
    const float duration = StateSettings(mState).durationMS;
    // Also keeps the division below from dividing by zero.
    if (duration <= 0.0f)
        return 0.0f;
    return mTimer / (duration * kSecondsPerMs);
}

bool TCustomerGroup::FindCustomerAt(const TIntPoint& point)
{
    for (const auto& customer : mCustomers) {
        if (customer->GetRect().Contains(point.x, point.y)) {
            // Remembered for PlaceAtTable, which gives this member the seat nearest the pointer.
            // Members are tested in the order they were made, and the first hit wins.
            mHovered = customer.get();
            return true;
        }
    }
    return false;
}

bool TCustomerGroup::HighlightCustomerAt(const TIntPoint& point)
{
    for (const auto& customer : mCustomers) {
        if (customer->GetRect().Contains(point.x, point.y)) {
            customer->SetRollover(true);
            return true;
        }
    }
    return false;
}

void TCustomerGroup::ClearRollover()
{
    mHovered = nullptr;
    for (const auto& customer : mCustomers)
        customer->SetRollover(false);
}

void TCustomerGroup::MoveTo(const TIntPoint& point)
{
    // Set directly rather than through SetState, so the timers run on and no bonus is paid: moving
    // the group back does not renew its patience.
    mState = kGroupWaiting;
    // Only a group coming from a table needs its standing pose back.
    if (mAtTable) {
        for (TCustomer* customer : mDrawingOrder)
            customer->SetState(kGroupWaiting);
    }
    mAtTable = false;
    mX = point.x;
    mY = point.y;
    for (TCustomer* customer : mDrawingOrder)
        customer->SetTarget({static_cast<float>(point.x), static_cast<float>(point.y)}, false, false);
    SortDrawingOrder();
    mHeartRowX = point.x;
    mHeartRowY = point.y - kHeartRowRise;
}

void TCustomerGroup::PlaceAtTable(const TIntPoint& point, TSeating& table)
{
    // Read before mAtTable changes: a group from the queue jumps to its seats, while one already
    // seated walks to the new ones.
    const bool walk = mAtTable;
    if (!mAtTable) {
        for (TCustomer* customer : mDrawingOrder)
            customer->SetState(kGroupOrdered);
    }
    mAtTable = true;
    const int seats = table.GetSeatCount();
    // A negative answer from the table falls back to seat 0.
    int seat = std::max(table.GetNearestSeat(point), 0);
    // All seats are freed first, so reseating at the same table leaves no old seat marked as
    // taken.
    for (int i = 0; i < seats; ++i)
        table.SetSeatTaken(i, false);
    const int count = static_cast<int>(mCustomers.size());
    const auto hovered = std::find_if(mCustomers.begin(), mCustomers.end(),
                                      [this](const auto& customer) { return customer.get() == mHovered; });
    // Seating starts with the hovered member and wraps round both lists. With three members,
    // member 2 hovered and seat 3 of 4 nearest, members 2, 0 and 1 get seats 3, 0 and 1. They stay
    // on separate seats only if the table has at least as many seats as the group has members.
    const int first = hovered == mCustomers.end() ? 0 : static_cast<int>(hovered - mCustomers.begin());
    for (int i = 0; i < count; ++i) {
        TCustomer* customer = mCustomers[(first + i) % count].get();
        bool mirrored = false;
        const TIntPoint place = table.GetSeatPlace(seat, mirrored);
        customer->SetTarget({static_cast<float>(place.x), static_cast<float>(place.y)}, mirrored, walk);
        customer->SetSeat(seat);
        table.SetSeatTaken(seat, true);
        ++seat;
        if (seat >= seats)
            seat = 0;
    }
    SortDrawingOrder();
    const TIntPoint heart = table.GetHeartPoint();
    mHeartRowX = heart.x;
    mHeartRowY = heart.y;
    const TIntPoint position = table.GetPosition();
    mX = position.x;
    mY = position.y;
    mTableNumber = table.GetNumber();
}

void TCustomerGroup::DrawLegs()
{
    for (TCustomer* customer : mDrawingOrder)
        customer->DrawLegs();
}

void TCustomerGroup::Draw(bool foodCarried)
{
    for (TCustomer* customer : mDrawingOrder)
        customer->Draw(mState, foodCarried);
    // Comes after the members so that the hearts stay visible over them.
    DrawHearts();
}

void TCustomerGroup::DrawHearts()
{
    if (!mHeartImage)
        return;
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    const int width = mHeartImage->GetWidth();
    for (int i = 0; i < mHearts; ++i) {
        // Neighbouring hearts overlap by two image pixels: a width of 20 gives a step of 18, then
        // scaled.
        const float x = static_cast<float>(mHeartRowX) + static_cast<float>(i * (width - 2)) * kHeartScale;
        DrawSpriteAt(mHeartImage, x, static_cast<float>(mHeartRowY), 1.0f, kHeartScale);
    }
}
