// One member of a customer group: a coloured figure that shows its group's state with its
// body animation, an anger cloud and a growing heart, and walks to the points it is given.
#pragma once
#include "displayhandler.h"
#include "rect.h"
#include "tstring.h"

#include <memory>

class TAnimationPlayer;
class TAnimatedTexture;
class TTexture;

constexpr int kCustomerColourCount = 5;       // red, blue, green, yellow, purple
constexpr float kCustomerWalkSpeed = 700.0f;  // pixels per second on each axis

class TCustomer {
public:
    // colour 0 to 4 (others use red); folder is "customers/" and the group's graphic type.
    TCustomer(int colour, const TString& folder);
    ~TCustomer();
    TCustomer(const TCustomer&) = delete;
    TCustomer& operator=(const TCustomer&) = delete;

    // Shows the group state's pose (0 to 9).
    void SetState(int state);
    // The standing pose in the queue: 0 content, 1 unhappy, 2 mad.
    void SetMood(int mood);
    // The pointer hovers over the customer (or no longer does).
    void SetRollover(bool on);
    // Starts the anger cloud, looping or once.
    void SetAngry(bool loop);
    // The pose for the group's hearts as it pays.
    void PlayScoring(int hearts);
    void PlayHeartGrow();
    // Starts drinking; it ends when the drink animation ends.
    void Drink();
    bool IsDrinking() const { return mDrinking; }
    // A drink or an anger cloud that has ended restores the state's pose.
    void EndFinishedAnimations();

    // Walks (or, without walk, jumps) to the point, turning to facing on the way.
    void SetTarget(TVector2 point, bool facing, bool walk);
    // One tick: ends finished drinks and anger clouds, then walks; true when it moved.
    bool Update(float dt);

    // The union of the body's frames at the customer's position.
    TRect GetRect() const;
    // The customer's position moved by the named anchor of the frame the body shows.
    TIntPoint GetAnchorPoint(const TString& name) const;

    void Draw(int state, bool expectingFood);
    void DrawLegs();

    int GetState() const { return mState; }
    int GetMood() const { return mMood; }
    int GetColour() const { return mColour; }
    bool IsAngry() const { return mAngry; }
    bool IsFacing() const { return mFacing; }
    bool HasRollover() const { return mRollover; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    int GetSeat() const { return mSeat; }
    void SetSeat(int seat) { mSeat = seat; }

private:
    void LoadAnimations(const TString& folder, const TString& colourName);
    void Play(const char* function);

    int mState = 0;
    int mMood = 0;
    bool mAngry = false;
    int mColour = 0;
    std::unique_ptr<TAnimationPlayer> mBody;
    std::unique_ptr<TAnimationPlayer> mAngerCloud;
    std::unique_ptr<TAnimationPlayer> mHeartGrow;
    std::shared_ptr<TAnimatedTexture> mReference;
    std::shared_ptr<TTexture> mLegs;
    std::shared_ptr<TTexture> mMenu;
    std::shared_ptr<TTexture> mCup;
    float mX = 0.0f;
    float mY = 0.0f;
    float mTargetX = 0.0f;
    float mTargetY = 0.0f;
    bool mDrinking = false;
    bool mExpectingFood = false;
    bool mFacing = false;
    bool mTargetFacing = false;
    float mTurnX = 0.0f;
    bool mRollover = false;
    int mSeat = 0;
};
