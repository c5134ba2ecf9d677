// One chair of a table: its colour, the customer sitting on it and its colour chain, the bonus
// for seating customers of the chair's colour one after another.
#pragma once
#include "displayhandler.h"
#include "rect.h"

#include <memory>

class TAnimatedTexture;
class TScoreKeeper;
class TTextLine;

constexpr int kChairNoColour = 5;

class TChair {
public:
    // Loads the chair and flag pictures and their anchors; not taken, flag shown, streak 0.
    TChair(int x, int y, int colour, bool mirrored);
    ~TChair();
    TChair(const TChair&) = delete;
    TChair& operator=(const TChair&) = delete;

    void SetTaken(bool taken) { mTaken = taken; }
    bool IsTaken() const { return mTaken; }
    void SetShowFlag(bool show) { mShowFlag = show; }
    bool GetShowFlag() const { return mShowFlag; }
    TIntPoint GetPosition(bool& mirrored) const;
    // Where a customer sits on this chair.
    TIntPoint GetSeatPoint(bool& mirrored) const;
    // The chair picture's first frame at the chair.
    TRect GetRect() const;
    // The colour chain: a customer of the chair's colour extends it and pays the bonus (true);
    // another colour repaints the chair and restarts it (false).
    bool ScoreColour(int colour, TScoreKeeper& scoreKeeper);
    void Draw();

    int GetColour() const { return mColour; }
    int GetStreak() const { return mStreak; }
    bool IsMirrored() const { return mMirrored; }
    int GetX() const { return mX; }
    int GetY() const { return mY; }

private:
    int mX = 0;
    int mY = 0;
    TIntPoint mSitOffset;
    TIntPoint mFlagOffset;
    TIntPoint mTextOffset;
    std::shared_ptr<TAnimatedTexture> mChairPicture;
    std::shared_ptr<TAnimatedTexture> mFlagPicture;
    bool mMirrored = false;
    bool mTaken = false;
    bool mShowFlag = true;
    int mColour = kChairNoColour;
    TTextLine* mStreakText = nullptr;  // owned
    int mStreak = 0;
};
