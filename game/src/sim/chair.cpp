/*
 * Keeps one chair's colour and streak and draws the chair with a flag that shows the streak. The
 * constructor reads the sit, flag and text anchors once, and the placement code later adds them to
 * the chair's position, or subtracts their x when the chair is mirrored. ScoreColour updates the
 * colour and streak, which Draw turns into picture frames and the flag's text.
 */
#include "sim/chair.h"

#include "animation.h"
#include "textline.h"

#include "sim/gamedraw.h"
#include "sim/scorekeeper.h"

#include <algorithm>

namespace {

constexpr int kStreakWidth = 15;
constexpr int kStreakHeight = 14;
constexpr int kStreakTextSize = 13;
constexpr const char* kStreakFont = "assets/fonts/arial.mvec";

TIntPoint FirstFrameAnchor(const std::shared_ptr<TAnimatedTexture>& picture, const char* name)
{
    TIntPoint point;
    if (picture)
        picture->GetFrameAnchor(0, name, &point.x, &point.y);
    return point;
}

} // namespace

TChair::TChair(int x, int y, int colour, bool mirrored) : mX(x), mY(y), mMirrored(mirrored), mColour(colour)
{
    mChairPicture = TAnimatedTexture::Get("furniture/chair.xml", TString(), TString());
    mFlagPicture = TAnimatedTexture::Get("ui/chairflags.xml", TString(), TString());
    mSitOffset = FirstFrameAnchor(mChairPicture, "sit");
    mFlagOffset = FirstFrameAnchor(mChairPicture, "flag");
    mTextOffset = FirstFrameAnchor(mFlagPicture, "text");
    mStreakText = TTextLine::Create(TString(), kStreakWidth, kStreakHeight,
                                    TTextLine::kHAlignCenter | TTextLine::kVAlignCenter, kStreakFont, kStreakTextSize,
                                    TColor{0.0f, 0.0f, 0.0f, 1.0f});
}

TChair::~TChair()
{
    DeleteTextLine(mStreakText);
}

TIntPoint TChair::GetPosition(bool& mirrored) const
{
    mirrored = mMirrored;
    return {mX, mY};
}

TIntPoint TChair::GetSeatPoint(bool& mirrored) const
{
    mirrored = mMirrored;
    // With the chair at x 300 and a sit offset of 12, the seat is at 312, or at 288 when mirrored.
    return {mMirrored ? mX - mSitOffset.x : mX + mSitOffset.x, mY + mSitOffset.y};
}

TRect TChair::GetRect() const
{
    const TRect frame = mChairPicture ? mChairPicture->GetFrameRect(0) : TRect{};
    return {frame.left + mX, frame.top + mY, frame.right + mX, frame.bottom + mY};
}

bool TChair::ScoreColour(int colour, TScoreKeeper& scoreKeeper)
{
    // The customer who repaints the chair earns nothing; the next one of that colour brings the
    // streak to 1.
    if (colour != mColour) {
        mColour = colour;
        mStreak = 0;
        return false;
    }
    // Raised before the award, so the first match pays for a streak of 1. With a maximum of 4 the
    // values run 1, 2, 3, 4, 4, and matches at the cap still call for the award.
    mStreak = std::min(mStreak + 1, scoreKeeper.GetMaxChairBonusMultiplier());
    scoreKeeper.AwardChairBonus(mStreak, mColour, static_cast<float>(mX), static_cast<float>(mY));
    return true;
}

void TChair::Draw()
{
    TDraw2d pass;
    if (!pass.CanDraw() || !mChairPicture)
        return;
    const int flip = mMirrored ? kFlipHorizontal : 0;
    // The colour doubles as the frame number, so kChairNoColour needs a frame of its own, number
    // 5.
    mChairPicture->SetFrame(mColour);
    mChairPicture->DrawSprite(TVector2{static_cast<float>(mX), static_cast<float>(mY)}, 1.0f, 1.0f, 0.0f, flip);
    if (!mShowFlag || mStreak < 1 || mColour == kChairNoColour || !mFlagPicture)
        return;
    const int flagX = mMirrored ? mX - mFlagOffset.x : mX + mFlagOffset.x;
    const int flagY = mY + mFlagOffset.y;
    mFlagPicture->SetFrame(mColour);
    mFlagPicture->DrawSprite(TVector2{static_cast<float>(flagX), static_cast<float>(flagY)}, 1.0f, 1.0f, 0.0f, flip);
    if (!mStreakText)
        return;
    // The label is one above the streak: a streak of 1 reads "x2".
    mStreakText->SetText(TString::FormatString("x%d", mStreak + 1));
    // Mirroring also subtracts the box width, because left is the box's left edge. With x 300 and
    // offsets 10 and 5, the plain box starts at 315 and the mirrored one spans 270 to 285.
    const int left = mMirrored ? mX - mTextOffset.x - mFlagOffset.x - kStreakWidth : mX + mFlagOffset.x + mTextOffset.x;
    const int top = mY + mFlagOffset.y + mTextOffset.y;
    mStreakText->Draw({left, top, left + kStreakWidth, top + kStreakHeight}, 1.0f, 0);
}
