/*
 * Turns service events into score and into the pop-ups that announce them. Actions and chair
 * bonuses change the score at once, while a tip waits as a coin in mCoins until Update lands it,
 * credits it and replaces it with a pop-up. StartLevel has to run before a level's first event,
 * because the score it records is both the floor for point changes and the value RestartLevel
 * returns to. Update moves what DrawPopups later draws, with one text line serving every pop-up.
 */
#include "sim/scorekeeper.h"

#include "animation.h"
#include "textline.h"

#include "sim/gamedraw.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kPopupWidth = 400;
constexpr int kPopupHeight = 200;
constexpr int kPopupShadow = 2;  // the shadow sits this far left of and below the text
constexpr int kPopupTextSize = 30;
constexpr const char* kPopupFont = "assets/fonts/komikaaxis.mvec";
constexpr const char* kCoinAnimation = "ui/coinflip.xml";
// Indexed by action kind, so the order has to follow the kinds' numbers.
constexpr const char* kChainKeys[kActionKindCount] = {"", "orderchain", "foodchain", "disheschain", "checkchain",
                                                      "", "", "", "", ""};
constexpr int kChairColourCount = 5;
constexpr TColor kChairColours[kChairColourCount] = {
    {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};
constexpr TColor kPenaltyColour{1, 0, 0, 1};
constexpr TColor kTipColour{0, 1, 0, 1};
constexpr TColor kShadowColour{0, 0, 0, 1};

// Points come from the data files and may be huge: sums and products stay at the int range's ends.
int ClampedInt(long long value)
{
    // The limit is applied while the value is still a long long, so the cast cannot lose digits:
    // 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

TCoinFlip::TCoinFlip() : animation(std::make_unique<TAnimationPlayer>())
{
    // A coin whose animation fails to load still flies and pays, because Update goes by its
    // elapsed time alone.
    if (animation->Load(kCoinAnimation, TString(), TString()))
        animation->Play("DoAnim", false);
}

TCoinFlip::~TCoinFlip() = default;

TScoreKeeper::TScoreKeeper(const TXmlNode& settings)
{
    mText = TTextLine::Create(TString(), kPopupWidth, kPopupHeight, TTextLine::kHAlignCenter | TTextLine::kVAlignCenter,
                              kPopupFont, kPopupTextSize, kShadowColour);
    const TScoreSettings read = ReadScoreSettings(settings);
    mMaxChairBonusMultiplier = read.maxChairBonusMultiplier;
    mBaseChairBonus = read.baseChairBonus;
    // Copies as many entries as the settings hold, so mActionPoints must be at least that long.
    std::copy(std::begin(read.actionPoints), std::end(read.actionPoints), mActionPoints);
}

TScoreKeeper::~TScoreKeeper()
{
    ClearPopups();
    DeleteTextLine(mText);
}

void TScoreKeeper::StartLevel()
{
    mLevelStartScore = mScore;
    mServed = 0;
    mLost = 0;
    mPointChanges = 0;
    ClearPopups();
}

void TScoreKeeper::RestartLevel()
{
    mScore = mLevelStartScore;
    mServed = 0;
    mLost = 0;
    mPointChanges = 0;
    ClearPopups();
}

void TScoreKeeper::ClearPopups()
{
    // The tip of a coin still in flight is lost here, since it joins the score only on landing.
    mPopups.clear();
    mCoins.clear();
}

TScorePopup& TScoreKeeper::AddPopup(float x, float y, const TString& text)
{
    // List elements stay where they are when others are added or erased, so callers can go on
    // setting the colour through the returned reference.
    TScorePopup& popup = mPopups.emplace_back();
    popup.x = x;
    popup.y = y;
    popup.text = text;
    return popup;
}

void TScoreKeeper::ReportMoneyIn()
{
    if (mMoneyIn)
        mMoneyIn();
}

// Multiplies the kind's points by the length of the current run of equal actions. With 10 points
// for a kind, its third award in a row gives 10 * 3 = 30; an award of another kind starts again at
// 1.
void TScoreKeeper::AwardAction(int kind, float x, float y)
{
    if (kind < 0 || kind >= kActionKindCount)
        return;
    if (kind == mLastActionKind) {
        ++mActionChain;
    } else {
        mLastActionKind = kind;
        mActionChain = 1;
    }
    const int points = ClampedInt(static_cast<long long>(mActionPoints[kind]) * mActionChain);
    // A kind without points shows nothing, yet it has already advanced or broken the chain above.
    if (points > 0) {
        TString text = TString::FormatString("+ %d!", points);
        if (mActionChain > 1)
            text += TString("<br>") + LookUpString(kChainKeys[kind], TString::FormatString("%d", mActionChain));
        AddPopup(x, y, text);
        mScore = ClampedInt(static_cast<long long>(mScore) + points);
        ReportMoneyIn();
    }
    // Counted outside the points test, so a check worth no points still counts as served.
    if (kind == kActionCheck)
        ++mServed;
}

void TScoreKeeper::AwardChairBonus(int streak, int colour, float x, float y)
{
    // Longer streaks earn no more than the cap: with a cap of 5 and a base of 100, a streak of 7
    // pays 500.
    const int multiplier = std::min(streak, mMaxChairBonusMultiplier);
    const int bonus = ClampedInt(static_cast<long long>(multiplier) * mBaseChairBonus);
    if (bonus < 1)
        return;
    TString text = TString::FormatString("+ %d!", bonus);
    if (mActionChain > 0)
        text += TString("<br>") + LookUpString("colorchain", TString::FormatString("%d", multiplier));
    TScorePopup& popup = AddPopup(x, y, text);
    // A colour outside the table leaves the pop-up at its default white.
    if (colour >= 0 && colour < kChairColourCount)
        popup.colour = kChairColours[colour];
    mScore = ClampedInt(static_cast<long long>(mScore) + bonus);
    ReportMoneyIn();
}

void TScoreKeeper::AddTip(int tip, float x, float y)
{
    if (tip <= 0)
        return;
    TCoinFlip& coin = mCoins.emplace_back();
    coin.tip = tip;
    // x0 and y0 keep the starting point: Update computes each height from it, and the tip's pop-up
    // appears there.
    coin.x = coin.x0 = x;
    coin.y = coin.y0 = y;
}

void TScoreKeeper::AddPoints(int points, float x, float y)
{
    TScorePopup& popup = AddPopup(x, y, TString::FormatString("%d", points));
    popup.colour = kPenaltyColour;
    // With a start score of 500 and a score of 520, a change of -50 gives 470, which is raised to
    // 500. The pop-up still shows -50.
    mScore = std::max(ClampedInt(static_cast<long long>(mScore) + points), mLevelStartScore);
    ++mPointChanges;
}

void TScoreKeeper::Update(float dt)
{
    for (auto coin = mCoins.begin(); coin != mCoins.end();) {
        coin->elapsed += dt;
        const float t = coin->elapsed;
        if (t < kCoinRiseSeconds) {
            // The square root makes the coin start fast and slow down: after 0.125 s it is 20 px
            // up, after 0.5 s the full 40 px.
            coin->y = coin->y0 - kCoinRise * std::sqrt(t / kCoinRiseSeconds);
        } else if (t < kCoinFlightSeconds) {
            // Runs from 0 to 1 over the second half of the flight, which lasts as long as the
            // rise. At 0.75 s it is 0.5, leaving the coin 40 * 0.75 = 30 px up.
            const float fall = (t - kCoinRiseSeconds) / kCoinRiseSeconds;
            coin->y = coin->y0 - kCoinRise * (1.0f - fall * fall);
        } else {
            TScorePopup& popup = AddPopup(coin->x0, coin->y0, TString::FormatString("+ %d!", coin->tip));
            popup.colour = kTipColour;
            popup.riseAndFall = true;
            mScore = ClampedInt(static_cast<long long>(mScore) + coin->tip);
            // Called after the score has changed, so a listener that reads the score sees the new
            // total.
            ReportMoneyIn();
            coin = mCoins.erase(coin);
            continue;
        }
        ++coin;
    }
    for (auto popup = mPopups.begin(); popup != mPopups.end();) {
        if (popup->riseAndFall) {
            // The speed shrinks evenly to zero at half the lifetime, then grows again downwards.
            // With the default values the pop-up climbs about 19 px in 0.375 s and sinks back
            // about as far.
            const float half = popup->lifetime * 0.5f;
            const float t = popup->elapsed;
            if (half > t)
                popup->y -= dt * popup->riseSpeed * (1.0f - t / half);
            else
                popup->y += dt * popup->riseSpeed * ((t - half) / half);
        } else {
            popup->y -= dt * popup->riseSpeed;
        }
        popup->elapsed += dt;
        if (popup->elapsed > popup->lifetime) {
            // erase returns the next element, so the loop must skip the increment below.
            popup = mPopups.erase(popup);
            continue;
        }
        ++popup;
    }
}

void TScoreKeeper::DrawPopups()
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    for (TCoinFlip& coin : mCoins)
        DrawPlayerAt(coin.animation.get(), coin.x, coin.y, 1.0f, 1.0f);
    if (!mText)
        return;
    const int halfWidth = kPopupWidth / 2;
    const int halfHeight = kPopupHeight / 2;
    for (const TScorePopup& popup : mPopups) {
        const int x = static_cast<int>(popup.x);
        const int y = static_cast<int>(popup.y);
        // The shared line is filled anew for each pop-up and drawn twice, the shadow first so that
        // the coloured text lies on top.
        mText->SetText(popup.text);
        mText->SetColour(kShadowColour);
        mText->Draw({x - halfWidth - kPopupShadow, y - halfHeight + kPopupShadow, x + halfWidth - kPopupShadow,
                     y + halfHeight + kPopupShadow},
                    1.0f, 0);
        mText->SetColour(popup.colour);
        mText->Draw({x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight}, 1.0f, 0);
    }
}
