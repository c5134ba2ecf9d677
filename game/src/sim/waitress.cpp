/*
 * Runs the player-directed character: stations are queued, walked to one at a time, and told when
 * she arrives. Update is the driver. It follows the path set by HeadFor, turns her to match the
 * movement, pops the front station on arrival and lets it act on her hands through TakeItem and
 * RemoveItem. Update and the hand methods choose the upper pose from the facing and the number of
 * items held, and Draw uses the same facing and hands to place the pictures. A path exists just
 * for the front of the queue, so a new one is planned whenever the front changes.
 */
#include "sim/waitress.h"

#include "animation.h"
#include "sys/random.h"
#include "texture.h"

#include "data/globalsettings.h"
#include "sim/gamedraw.h"
#include "sim/station.h"

#include <algorithm>

namespace {

constexpr const char* kIdleAnimations[kWaitressIdleAnimations] = {"Idle1", "Idle2", "Idle3"};
// Indexed by the order in which items are drawn, not by hand number.
constexpr const char* kHandAnchors[kWaitressHands] = {"hand1", "hand2"};
// Checkmark offsets of the first, second and third entry of one station.
constexpr TIntPoint kMarkerOffsets[kQueueMarkersPerStation] = {{0, 0}, {25, 0}, {10, 15}};

bool Matches(const TWaitressHand& hand, int kind, int value)
{
    // An empty hand fails even when kItemNone is asked for, so this test cannot be used to look
    // for a free hand.
    return hand.kind != kItemNone && hand.kind == kind && (value == -1 || hand.value == value);
}

} // namespace

TWaitress::TWaitress(const TXmlNode& settings)
    : mUpper(std::make_unique<TAnimationPlayer>()),
      mLower(std::make_unique<TAnimationPlayer>()),
      mIdle(std::make_unique<TAnimationPlayer>()),
      mTray(std::make_unique<TTray>())
{
    mUpper->Load("mabo/upper.xml", TString(), TString());
    mLower->Load("mabo/lower.xml", TString(), TString());
    mIdle->Load("mabo/idle.xml", TString(), TString());
    mUpper->Play("IdleForwardUpper", false);
    mLower->Play("IdleForwardLower", false);
    // Slots are indexed by item kind. Food has no picture here because Draw hands it to the tray.
    mItemTextures[kItemOrder] = TTexture::Get("accessories/ticket", 0);
    mItemTextures[kItemDishes] = TTexture::Get("accessories/plates", 0);
    mItemTextures[kItemDrinks] = TTexture::Get("accessories/cup", 0);
    mItemTextures[kQueueMarkerSlot] = TTexture::Get("ui/checkmark", 0);
    mSpeed = ReadWaiterSpeed(settings);
}

TWaitress::~TWaitress() = default;

void TWaitress::Reset()
{
    // Clearing the kind is enough to empty a hand; the old value stays behind and is ignored.
    for (TWaitressHand& hand : mHands)
        hand.kind = kItemNone;
    mX = kWaitressStartX;
    mY = kWaitressStartY;
    mSpeedMultiplier = 1.0f;
    mIdleTimer = 0.0f;
    mFacing = kFacingForward;
    mUpper->Play("IdleForwardUpper", false);
    mLower->Play("IdleForwardLower", false);
    mQueue.clear();
}

const char* TWaitress::Direction(int facing)
{
    switch (facing) {
    case kFacingForward:
        return "Forward";
    case kFacingLeft:
    // Both sides share one set of animations; Draw mirrors it for left.
    case kFacingRight:
        return "Side";
    case kFacingBackward:
        return "Backward";
    default:
        return nullptr;
    }
}

void TWaitress::PlayUpper(bool walking)
{
    const char* direction = Direction(mFacing);
    if (!direction)
        return;
    const int count = GetItemCount();
    // Walking matters only with empty hands. Two items facing left give "TwoHandSideUpper"; no
    // items facing forward give "ForwardUpper" when walking and "IdleForwardUpper" when standing.
    const char* family = count == 2 ? "TwoHand" : count == 1 ? "OneHand" : walking ? "" : "Idle";
    mUpper->Play(TString::FormatString("%s%sUpper", family, direction), false);
}

bool TWaitress::TakeItem(int kind, int value)
{
    for (TWaitressHand& hand : mHands) {
        if (hand.kind != kItemNone)
            continue;
        hand = {kind, value};
        PlayUpper(false);
        return true;
    }
    return false;
}

int TWaitress::RemoveItem(int kind, int value)
{
    for (TWaitressHand& hand : mHands) {
        if (!Matches(hand, kind, value))
            continue;
        hand.kind = kItemNone;
        PlayUpper(false);
        // The value survives because only the kind was cleared above.
        return hand.value;
    }
    return -1;
}

bool TWaitress::HasItem(int kind, int value) const
{
    return std::any_of(std::begin(mHands), std::end(mHands),
                       [&](const TWaitressHand& hand) { return Matches(hand, kind, value); });
}

int TWaitress::GetItemCount() const
{
    return static_cast<int>(std::count_if(std::begin(mHands), std::end(mHands),
                                          [](const TWaitressHand& hand) { return hand.kind != kItemNone; }));
}

void TWaitress::HeadFor(TStation* station)
{
    TIntPoint target;
    station->GetPosition(target);
    target.y = std::max(target.y, kWaitressMinY);
    mPathGrid.FindPath(mX, mY, static_cast<float>(target.x), static_cast<float>(target.y));
}

// A station may be queued more than once. The queue holds plain pointers that it never deletes, so
// a station must outlive its entries.
void TWaitress::QueueStation(TStation* station)
{
    if (!station)
        return;
    mIdle->Reset();
    // Must be tested before the push: with stations already waiting, the current path belongs to
    // the front one and has to stay.
    if (mQueue.empty())
        HeadFor(station);
    mQueue.push_back(station);
}

bool TWaitress::IsQueued(const TStation* station) const
{
    return std::find(mQueue.begin(), mQueue.end(), station) != mQueue.end();
}

bool TWaitress::Update(float dt, TScoreKeeper& scoreKeeper, TTutorial& tutorial)
{
    if (mQueue.empty()) {
        // Time counts only while she stands empty-handed with no idle animation running.
        if (!mIdle->IsPlaying() && GetItemCount() == 0) {
            mIdleTimer += dt;
            if (mIdleTimer > kWaitressIdleSeconds) {
                mIdle->Play(kIdleAnimations[sys::Random() % kWaitressIdleAnimations], false);
                mIdleTimer = 0.0f;
            }
        }
        return false;
    }
    mIdleTimer = 0.0f;
    float x = mX;
    float y = mY;
    const bool arrived = mPathGrid.Follow(x, y, dt, mSpeed * mSpeedMultiplier);
    if (x != mX || y != mY) {
        // Vertical movement wins over horizontal: a step from (100, 100) to (98, 101) faces
        // forward, not left.
        const int facing = y > mY   ? kFacingForward
                           : y < mY ? kFacingBackward
                           : x < mX ? kFacingLeft
                                    : kFacingRight;
        // Both flags compare with the old facing, so they are worked out before mFacing is
        // overwritten. An animation that is still running in the same direction is not restarted.
        const bool lowerRestart = !(mLower->IsPlaying() && facing == mFacing);
        const bool upperRestart = !(mUpper->IsPlaying() && facing == mFacing);
        mFacing = facing;
        if (lowerRestart)
            mLower->Play(TString::FormatString("%sLower", Direction(mFacing)), false);
        if (upperRestart)
            PlayUpper(true);
    }
    mX = x;
    mY = y;
    if (!arrived)
        return false;
    TStation* station = mQueue.front();
    // The entry leaves the queue before the station is told, so IsQueued no longer counts this
    // visit during the callback.
    mQueue.pop_front();
    // A false result drops every station still waiting, and she stops here.
    if (!station->OnWaitressArrive(*this, scoreKeeper, tutorial))
        mQueue.clear();
    if (!mQueue.empty()) {
        HeadFor(mQueue.front());
        return true;
    }
    mFacing = kFacingForward;
    PlayUpper(false);
    mLower->Play("IdleForwardLower", false);
    return false;
}

void TWaitress::Draw()
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    if (mIdle->IsPlaying()) {
        DrawPlayerAt(mIdle.get(), mX, mY, 1.0f, kBodyScale);
        return;
    }
    const bool mirrored = mFacing == kFacingLeft;
    DrawPlayerAt(mLower.get(), mX, mY, 1.0f, kBodyScale, mirrored);
    DrawPlayerAt(mUpper.get(), mX, mY, 1.0f, kBodyScale, mirrored);
    std::shared_ptr<TAnimatedTexture> upper = mUpper->GetTexture();
    int drawn = 0;
    for (const TWaitressHand& hand : mHands) {
        if (hand.kind == kItemNone)
            continue;
        // Counts items, not hands, so a single item in the second hand is still drawn at "hand1",
        // where the one-item pose is used.
        const char* anchor = kHandAnchors[drawn++];
        int ax = 0, ay = 0;
        if (!upper || !upper->GetAnchor(anchor, &ax, &ay))
            continue;
        // The anchor belongs to the unmirrored picture: an offset of 20 becomes -20 when she faces
        // left.
        if (mirrored)
            ax = -ax;
        const float hx = mX + static_cast<float>(ax);
        const float hy = mY + static_cast<float>(ay);
        if (hand.kind == kItemFood) {
            mTray->Draw(hx, hy, hand.value + 1);
        } else if (hand.kind > kItemNone && hand.kind < kItemTextureSlots) {
            DrawSpriteAt(mItemTextures[hand.kind], hx, hy, 1.0f, 1.0f);
        }
    }
}

void TWaitress::DrawQueueMarkers()
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    for (auto entry = mQueue.begin(); entry != mQueue.end(); ++entry) {
        // Numbers repeated visits. In the queue A, B, A, A, A the third A has two earlier ones and
        // gets offset (10, 15); the fourth has three and is not drawn.
        const int earlier = static_cast<int>(std::count(mQueue.begin(), entry, *entry));
        if (earlier >= kQueueMarkersPerStation)
            continue;
        TIntPoint point;
        (*entry)->GetMarkerPoint(point);
        DrawSpriteAt(mItemTextures[kQueueMarkerSlot], static_cast<float>(point.x + kMarkerOffsets[earlier].x),
                     static_cast<float>(point.y + kMarkerOffsets[earlier].y), 1.0f, 1.0f);
    }
}
