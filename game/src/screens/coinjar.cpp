/*
 * Chooses the jar's frame from the level score and blinks a dollar sign over it. Draw only paints
 * what the last Update left, so FlashDollar and Reset, which just move the timer, take effect at
 * the next Update.
 */
#include "screens/coinjar.h"

#include <algorithm>

#include "texture.h"

#include "screens/fullscreenwindow.h"
#include "sim/gamedraw.h"

namespace {
constexpr float kGoalStep = -0.2f;
constexpr float kExpertStep = -0.25f;
constexpr int kExpertFrameBase = 4;
}  // namespace

int CoinJarFrame(int levelScore, int goal, int expertGoal, bool endless, int currentFrame)
{
    if (levelScore == 0)
        return kJarEmptyFrame;
    if (levelScore < goal) {
        // The step is negative, so subtracting the quotient counts upward. A goal of 200 gives a
        // step of -40, and a score of 100 gives 1 - (-2) = frame 3.
        const int step = static_cast<int>(static_cast<float>(goal) * kGoalStep);
        if (step == 0)
            return kJarLastGoalFrame;
        return std::clamp(1 - levelScore / step, kJarFirstGoalFrame, kJarLastGoalFrame);
    }
    if (endless)
        return currentFrame;
    // An expert goal of 400 gives a step of -100: a score of 250 gives 4 + 2 = frame 6, and frame
    // 9 comes at 500 and stays.
    const int step = static_cast<int>(static_cast<float>(expertGoal) * kExpertStep);
    if (step == 0)
        return kJarLastExpertFrame;
    return std::clamp(kExpertFrameBase - levelScore / step, kJarFirstExpertFrame, kJarLastExpertFrame);
}

CoinJar::CoinJar()
{
    mJar.Load(TString("ui/jar.xml"), TString(), TString());
    mDollar = TTexture::Get(TString("ui/dollar"), 0);
}

CoinJar::~CoinJar() = default;

TClassId CoinJar::ClassId()
{
    return ClassIdOf(&CoinJar::CreateInstance);
}

bool CoinJar::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

void CoinJar::Update(float dt, int levelScore, int goal, int expertGoal, bool endless)
{
    mDollarTimer += dt;
    // Even quarter seconds show the dollar and odd ones hide it, so the last showing ends at 2.25
    // s.
    mDollarShown = mDollarTimer < kDollarBlinkTime && static_cast<int>(mDollarTimer * kDollarBlinkRate) % 2 == 0;
    mJar.SetCurrentFrame(CoinJarFrame(levelScore, goal, expertGoal, endless, mJar.GetCurrentFrame()));
}

void CoinJar::Draw()
{
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    mJar.Draw(kJarX, kJarY, 1.0f, 1.0f, 0.0f, 0);
    if (mDollarShown && mDollar)
        mDollar->DrawSprite(TVector2{kJarX, kJarY}, 1.0f, 1.0f, 0.0f, 0);
}
