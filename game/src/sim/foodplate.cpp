#include "sim/foodplate.h"

#include "animation.h"
#include "sim/gamedraw.h"
#include "sim/gamesound.h"
#include "textline.h"
#include "texture.h"
#include "sim/tutorial.h"
#include "sim/waitress.h"

namespace {

constexpr int kBadgeTextWidth = 28;
constexpr int kBadgeTextHeight = 16;
constexpr int kBadgeTextSize = 14;
constexpr const char* kBadgeFont = "assets/fonts/arial.mvec";
constexpr float kBadgeOffsetX = 13.0f;
constexpr float kBadgeOffsetY = -25.0f;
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
    return {-(width / 2), -(height / 2) - static_cast<int>(badge * kBadgeScale), width / 2, height / 2};
}

TFoodPlate::TFoodPlate(float readyTime, int x, int y)
    : mPuff(std::make_unique<TAnimationPlayer>()), mTray(std::make_unique<TTray>()), mX(x), mY(y), mReadyTime(readyTime)
{
    mPuff->Load("ui/foodpoof.xml", TString(), TString());
    for (auto& sound : mReadySounds)
        sound = LoadEffect("audio/sfx/sfx_food_ready_1_snd.ogg");
    mPickUpSound = LoadEffect("audio/sfx/sfx_pickup_food_1_snd.ogg");
}

TFoodPlate::~TFoodPlate() = default;

void TFoodPlate::StartCooking(int table)
{
    mBusy = true;
    mTableNumber = table;
    mCookingTimer = 0.0f;
}

void TFoodPlate::Update(float dt, TTutorial& tutorial)
{
    const bool wasReady = IsReady();
    mCookingTimer += dt;
    if (!mBusy || wasReady || mCookingTimer < mReadyTime)
        return;
    tutorial.OnEvent(kTutorialFoodReady, mTableNumber);
    PlayOneOf(mReadySounds);
    mPuff->Play("DoAnim", false);
}

void TFoodPlate::Draw()
{
    if (!IsReady())
        return;
    mTray->Draw(static_cast<float>(mX), static_cast<float>(mY), mTableNumber + 1);
    if (!mPuff->IsPlaying())
        return;
    TDraw2d pass;
    if (pass.CanDraw())
        DrawPlayerAt(mPuff.get(), static_cast<float>(mX), static_cast<float>(mY), 1.0f, 1.0f);
}

bool TFoodPlate::HitTest(const TIntPoint& point, const TTutorial& tutorial) const
{
    if (!tutorial.Allows(kTutorialFoodPickedUp, mTableNumber) || !IsReady())
        return false;
    const TRect rect = mTray->GetRect();
    return point.x >= rect.left + mX && point.x <= rect.right + mX && point.y >= rect.top + mY &&
           point.y <= rect.bottom + mY;
}

bool TFoodPlate::OnWaitressArrive(TWaitress& waitress, TScoreKeeper&, TTutorial& tutorial)
{
    if (!IsReady() || !waitress.TakeItem(kItemFood, mTableNumber))
        return false;
    tutorial.OnEvent(kTutorialFoodPickedUp, mTableNumber);
    PlayOnce(mPickUpSound);
    mBusy = false;
    return true;
}

void CreateFoodPlates(TFoodPlateList& plates, float readyTime)
{
    for (int i = 0; i < kFoodPlateCount; ++i)
        plates.push_back(new TFoodPlate(readyTime, kFoodPlateFirstX + (i % kFoodPlateColumns) * kFoodPlateSpacing,
                                        kFoodPlateY));
}

TFoodPlate* FindFreePlate(const TFoodPlateList& plates)
{
    for (TFoodPlate* plate : plates) {
        if (!plate->IsBusy())
            return plate;
    }
    return nullptr;
}

bool CookOnFirstFreePlate(const TFoodPlateList& plates, int table)
{
    TFoodPlate* plate = FindFreePlate(plates);
    if (!plate)
        return false;
    plate->StartCooking(table);
    return true;
}

void CancelFoodForTable(const TFoodPlateList& plates, int table)
{
    for (TFoodPlate* plate : plates) {
        if (plate->IsBusy() && plate->GetTableNumber() == table)
            plate->Cancel();
    }
}
