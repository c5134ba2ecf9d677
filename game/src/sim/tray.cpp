/*
 * Draws a tray with a number on its badge and gives a hit area sized from the two pictures. Draw
 * places tray, badge and text from one point, and GetRect applies the same badge scale to keep the
 * area in step with the picture.
 */
#include "sim/tray.h"

#include "textline.h"
#include "texture.h"

#include "sim/gamedraw.h"

namespace {

constexpr int kBadgeTextWidth = 28;
constexpr int kBadgeTextHeight = 16;
constexpr int kBadgeTextSize = 14;
constexpr const char* kBadgeFont = "assets/fonts/arial.mvec";
constexpr float kBadgeOffsetX = 13.0f;
constexpr float kBadgeOffsetY = -25.0f;
// The text box below is whole pixels times this scale: -7, -8, 17 and 10 become -11.67, -13.33,
// 28.33 and 16.67.
constexpr float kBadgeScale = 1.6666666f;
// The badge's text box: its corner from the badge's point and its size, in scaled pixels.
constexpr float kBadgeTextLeft = -11.666666f;
constexpr float kBadgeTextTop = -13.333333f;
constexpr float kBadgeTextBoxWidth = 28.333332f;
constexpr float kBadgeTextBoxHeight = 16.666666f;

} // namespace

TTray::TTray()
{
    mTray = TTexture::Get("accessories/tray", 0);
    mBadge = TTexture::Get("ui/traynumber", 0);
    mNumberText = TTextLine::Create(TString(), kBadgeTextWidth, kBadgeTextHeight,
                                    TTextLine::kHAlignCenter | TTextLine::kVAlignCenter, kBadgeFont, kBadgeTextSize,
                                    TColor{0.0f, 0.0f, 0.0f, 1.0f});
}

TTray::~TTray()
{
    DeleteTextLine(mNumberText);
}

void TTray::Draw(float x, float y, int number)
{
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    DrawSpriteAt(mTray, x, y, 1.0f, 1.0f);
    DrawSpriteAt(mBadge, x + kBadgeOffsetX, y + kBadgeOffsetY, 1.0f, kBadgeScale);
    if (!mNumberText)
        return;
    const TString text = TString::FormatString("%d", number);
    if (mNumberText->GetText() != text)
        mNumberText->SetText(text);
    // The casts drop fractions: a tray at (100, 200) gives left 101, top 161, right 129 and bottom
    // 177.
    const int left = static_cast<int>(x + kBadgeTextLeft + kBadgeOffsetX);
    const int top = static_cast<int>(y + kBadgeTextTop + kBadgeOffsetY);
    mNumberText->Draw({left, top, static_cast<int>(left + kBadgeTextBoxWidth), static_cast<int>(top + kBadgeTextBoxHeight)},
                      1.0f, 0);
}

TRect TTray::GetRect() const
{
    const int width = mTray ? mTray->GetWidth() : 0;
    const int height = mTray ? mTray->GetHeight() : 0;
    const int badge = mBadge ? mBadge->GetHeight() : 0;
    // The badge raises only the top edge. A 60 by 40 tray with a badge 20 high gives {-30, -53,
    // 30, 20}; a picture that did not load counts as 0.
    return {-(width / 2), -(height / 2) - static_cast<int>(badge * kBadgeScale), width / 2, height / 2};
}
