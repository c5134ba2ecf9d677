/*
 * Poses, moves and draws one customer. The group's state picks a body pose from a table; mood,
 * hover, drinking, anger and scoring play other poses over it, and SetState is the way back.
 * Update first settles animations that have ended, then walks towards the point given to
 * SetTarget. Draw settles them again and paints props, effects and body at the current position,
 * using anchors from a reference animation shared by all colours.
 */
#include "sim/customer.h"

#include "animation.h"
#include "texture.h"

#include "sim/gamedraw.h"

namespace {

constexpr const char* kColourNames[kCustomerColourCount] = {"red", "blue", "green", "yellow", "purple"};
constexpr int kStateCount = 10;
// Indexed by the group's state. States 2 and 5 share the calling pose, and 3, 6 and 9 the idle
// one.
constexpr const char* kStatePoses[kStateCount] = {"Stand", "ReadMenu", "CallWaiter", "Idle",  "Eat",
                                                  "CallWaiter", "Idle", "Leave2", "Ditch1", "Idle"};
constexpr int kStateReadingMenu = 1;
constexpr int kStateSeatedIdle = 3;
constexpr int kHappyScoringHearts = 8;
constexpr int kContentScoringHearts = 4;

} // namespace

TCustomer::TCustomer(int colour, const TString& folder)
    : mColour(colour),
      mBody(std::make_unique<TAnimationPlayer>()),
      mAngerCloud(std::make_unique<TAnimationPlayer>()),
      mHeartGrow(std::make_unique<TAnimationPlayer>())
{
    // Only the artwork falls back to the first colour; mColour keeps the number it was given.
    const int folderColour = (colour >= 0 && colour < kCustomerColourCount) ? colour : 0;
    LoadAnimations(folder, kColourNames[folderColour]);
    mBody->Reset();
    mState = 0;
    Play("Stand");
}

TCustomer::~TCustomer() = default;

void TCustomer::LoadAnimations(const TString& folder, const TString& colourName)
{
    mReference = TAnimatedTexture::Get(folder + "/anim.xml", "red/anim", TString());
    mBody->Load(folder + "/" + colourName + "/anim.xml", TString(), TString());
    std::shared_ptr<TAnimatedTexture> body = mBody->GetTexture();
    // Every colour shares the reference animation's script and alignment.
    if (mReference && body) {
        body->SetScript(mReference->GetScript());
        for (int frame = 0; frame < mReference->GetFrameCount(); ++frame) {
            int x = 0, y = 0;
            mReference->GetRegistrationPoint(frame, &x, &y);
            body->SetRegistrationPoint(frame, x, y);
        }
    }
    mAngerCloud->Load("ui/angersmoke.xml", TString(), TString());
    mHeartGrow->Load("ui/heartgrow.xml", TString(), TString());
    mLegs = TTexture::Get(folder + "/" + colourName + "/sit_legs", 0);
    mMenu = TTexture::Get("accessories/menu_up", 0);
    mCup = TTexture::Get("accessories/customer_cup", 0);
}

void TCustomer::Play(const char* function)
{
    mBody->Play(function, false);
}

void TCustomer::SetState(int state)
{
    mBody->Reset();
    // The new pose ends a drink: the drink's own animation will never finish (the eating pose
    // after food served mid-drink loops), and the group waits for every drink to finish.
    mDrinking = false;
    mState = state;
    // Draw starts "PreFood" when this flag differs from what it is told, so clearing it lets that
    // pose start afresh in the new state.
    mExpectingFood = false;
    Play(state >= 0 && state < kStateCount ? kStatePoses[state] : "Idle");
    mAngerCloud->Reset();
    mAngry = false;
}

void TCustomer::SetMood(int mood)
{
    // Stored even when it cannot be shown, because SetRollover brings the mood's pose back from
    // here.
    mMood = mood;
    // Only state 0 has mood poses, and the hover pose must not be replaced while the pointer is on
    // the customer.
    if (mState != 0 || mRollover)
        return;
    Play(mood == 1 ? "StandUnhappy" : mood == 2 ? "StandMad" : "Stand");
}

void TCustomer::SetRollover(bool on)
{
    // Repeated calls with the same value must not restart the pose.
    if (on == mRollover)
        return;
    mRollover = on;
    if (on) {
        Play("StandRollover");
        return;
    }
    // mRollover is already false here, otherwise SetMood would return early. SetState restores the
    // state's pose first, then SetMood replaces it with the mood's version if the customer is
    // standing.
    SetState(mState);
    SetMood(mMood);
}

void TCustomer::SetAngry(bool loop)
{
    mAngerCloud->Play(loop ? "LoopAnim" : "DoAnim", false);
    Play("SitAngry");
    // Lets EndFinishedAnimations restore the state's pose once the cloud stops playing; SetState
    // ends the anger sooner.
    mAngry = true;
}

void TCustomer::PlayScoring(int hearts)
{
    // 8 or more hearts leave happily, 4 to 7 sit idle, and fewer sit angry.
    if (hearts >= kHappyScoringHearts)
        Play("Leave1");
    else if (hearts >= kContentScoringHearts)
        Play("Idle");
    else
        Play("SitAngry");
}

void TCustomer::PlayHeartGrow()
{
    mHeartGrow->Play("DoAnim", false);
}

void TCustomer::Drink()
{
    Play("Drink");
    mDrinking = true;
}

void TCustomer::SetTarget(TVector2 point, bool facing, bool walk)
{
    mTargetX = point.x;
    mTargetY = point.y;
    if (!walk) {
        // Position and target become equal, so the next Update has no walk to do.
        mX = mTargetX;
        mY = mTargetY;
        mFacing = mTargetFacing = facing;
        return;
    }
    mTargetFacing = facing;
    // The turn happens past the halfway point: walking from x 100 to 300, the facing changes once
    // x exceeds 200.
    mTurnX = mX + (mTargetX - mX) * 0.5f;
}

void TCustomer::EndFinishedAnimations()
{
    // SetState clears both flags, so a drink and a cloud that end together restore the pose just
    // once.
    if (mDrinking && !mBody->IsPlaying()) {
        mDrinking = false;
        SetState(mState);
    }
    if (mAngry && !mAngerCloud->IsPlaying()) {
        mAngry = false;
        SetState(mState);
    }
}

bool TCustomer::Update(float dt)
{
    EndFinishedAnimations();
    if (mX == mTargetX && mY == mTargetY)
        return false;
    // Each axis moves by the full step on its own, so the shorter distance finishes first. At 700
    // pixels per second a dt of 0.01 moves 7 pixels; a remaining distance of 5 lands exactly on
    // the target, which the equality test above needs to end the walk.
    const float step = dt * kCustomerWalkSpeed;
    if (mTargetX < mX) {
        mX = (mX - mTargetX < step) ? mTargetX : mX - step;
        if (mTargetFacing != mFacing && mX < mTurnX)
            mFacing = mTargetFacing;
    } else if (mTargetX > mX) {
        mX = (mTargetX - mX < step) ? mTargetX : mX + step;
        if (mTargetFacing != mFacing && mX > mTurnX)
            mFacing = mTargetFacing;
    }
    if (mTargetY < mY)
        mY = (mY - mTargetY < step) ? mTargetY : mY - step;
    else if (mTargetY > mY)
        mY = (mTargetY - mY < step) ? mTargetY : mY + step;
    // Also true for the tick that arrives, so the group still sorts by the final position.
    return true;
}

TRect TCustomer::GetRect() const
{
    std::shared_ptr<TAnimatedTexture> body = mBody->GetTexture();
    TRect rect = body ? body->GetBoundingRect() : TRect{};
    const int x = static_cast<int>(mX);
    const int y = static_cast<int>(mY);
    return {rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}

TIntPoint TCustomer::GetAnchorPoint(const TString& name) const
{
    TIntPoint point{static_cast<int>(mX), static_cast<int>(mY)};
    int ax = 0, ay = 0;
    // The frame number comes from the body but the anchor from the reference, so the two must
    // match frame for frame. With x 200 and an anchor of 30 the result is 230, or 170 when facing;
    // without the anchor it stays at the customer's position.
    if (mReference && mReference->GetFrameAnchor(mBody->GetCurrentFrame(), name, &ax, &ay)) {
        point.x += mFacing ? -ax : ax;
        point.y += ay;
    }
    return point;
}

void TCustomer::Draw(int state, bool expectingFood)
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    if (state == kStateReadingMenu) {
        const TIntPoint menu = GetAnchorPoint("menu");
        DrawSpriteAt(mMenu, static_cast<float>(menu.x), static_cast<float>(menu.y), 1.0f, 1.0f, 0.0f, mFacing);
    } else if (state == kStateSeatedIdle) {
        // Comparing with the remembered flag changes the pose only when the answer changes;
        // playing it on each draw would keep restarting it.
        if (expectingFood && !mExpectingFood) {
            Play("PreFood");
            mExpectingFood = true;
        } else if (!expectingFood && mExpectingFood) {
            Play("Idle");
            mExpectingFood = false;
        }
    }
    if (mDrinking && mBody->IsPlaying()) {
        const TIntPoint cup = GetAnchorPoint("cup");
        DrawSpriteAt(mCup, static_cast<float>(cup.x), static_cast<float>(cup.y), 1.0f, 1.0f, 0.0f, mFacing);
    }
    // Settled before the smoke anchor is read, since a restored pose can change the frame the
    // anchor depends on.
    EndFinishedAnimations();
    const TIntPoint smoke = GetAnchorPoint("smoke");
    if (mAngerCloud->IsPlaying())
        DrawPlayerAt(mAngerCloud.get(), static_cast<float>(smoke.x), static_cast<float>(smoke.y), 1.0f, 1.0f, mFacing);
    if (mHeartGrow->IsPlaying())
        DrawPlayerAt(mHeartGrow.get(), static_cast<float>(smoke.x), static_cast<float>(smoke.y), 1.0f, 1.0f, mFacing);
    // Drawn last, so the body covers the menu, cup and effects where they overlap.
    DrawPlayerAt(mBody.get(), mX, mY, 1.0f, kBodyScale, mFacing);
}

void TCustomer::DrawLegs()
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    const TIntPoint legs = GetAnchorPoint("legs");
    if (legs.x == 0 && legs.y == 0)
        return;
    DrawSpriteAt(mLegs, static_cast<float>(legs.x), static_cast<float>(legs.y), 1.0f, 1.0f, 0.0f, mFacing);
}
