/*
 * Offers up to three upgrades, applies the one clicked and then lets the player go on. SetupOffers
 * fills parallel arrays of names, titles, descriptions and images, and hovering, clicking and
 * drawing all read them by slot index. mState gates the rest: a hit moves it from choosing to
 * chosen and adds a timed task to the top modal window. That task calls FinishChoice, which moves
 * on to done, clears the offer texts and shows "continue".
 */
#include "screens/upgradepicker.h"

#include "modalwindow.h"
#include "platform.h"
#include "sys/random.h"
#include "text.h"
#include "texture.h"
#include "windowmanager.h"

#include "screens/screenwindows.h"
#include "sim/powerups.h"
#include "sim/upgradeowner.h"

namespace {

constexpr char kUpgradeImageFolder[] = "ui/upgrades/";
const char* const kLevelTextNames[] = {"drinks", "podium", "maitred", "stereo", "shoes", "oven"};

// Slots 0, 1 and 2 land at x 200, 350 and 500. Hit testing and drawing both use this point, so the
// clickable box stays under its picture.
TIntPoint OfferCentre(int index)
{
    return TIntPoint{UpgradePicker::kFirstOfferX + UpgradePicker::kOfferSpacing * index, UpgradePicker::kOfferY};
}

// The text window's text when it differs, invalidating it.
void ReplaceText(TWindow* parent, const char* name, const TString& text)
{
    TText* window = FindNamedText(parent, name);
    // Mouse moves call this repeatedly, so unchanged text returns before a redraw is requested.
    if (window == nullptr || window->GetText() == text) return;
    window->Invalidate();
    window->SetText(text);
}

}  // namespace

TUpgradePickerTask::TUpgradePickerTask(UpgradePicker* picker) : TWindowTask(picker)
{
    Schedule(kDelayMs, true, true, false);
}

bool TUpgradePickerTask::Step()
{
    // The cast holds because the constructor accepts only an UpgradePicker.
    if (auto* picker = static_cast<UpgradePicker*>(GetWindow())) picker->FinishChoice();
    return false;
}

UpgradePicker::UpgradePicker() : mSelect(TTexture::Get(TString(kUpgradeImageFolder) + "select", 0)) {}

UpgradePicker::~UpgradePicker() = default;

bool UpgradePicker::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void UpgradePicker::SetupOffers(TUpgradeOwner* owner, TWindow* upgradeWindow)
{
    mOwner = owner;
    if (mOwner == nullptr) return;
    int slot = 0;
    // A new table takes slot 0; the power-ups then fill whatever slots are left.
    if (mOwner->HasNewTable()) {
        mNames[0] = TString(kTablePowerup);
        mTitles[0] = GameString("newtable");
        mDescriptions[0] = GameString("tabledescrip");
        slot = 1;
    }
    std::vector<TPowerup>& records = mOwner->GetPowerups().GetPowerups();
    int count = static_cast<int>(records.size());
    for (; slot < kOfferCount && count > 0; ++slot) {
        // A random start followed by one wrapped pass looks at each record once: with 5 records
        // and start 3 the order is 3, 4, 0, 1, 2.
        int start = sys::Random() % count;
        for (int k = 0; k < count; ++k) {
            TPowerup& record = records[(start + k) % count];
            // The current level is also the index of the next one to buy. With 3 levels, a record
            // at level 2 offers index 2, while one at level 3 is complete and skipped, which keeps
            // the lookup below in range.
            if (record.level >= static_cast<int>(record.levels.size())) continue;
            // Nothing is filled after the last slot, so comparing with the first two names is
            // enough to prevent duplicates.
            if (record.name == mNames[0] || record.name == mNames[1]) continue;
            const TPowerupLevel& next = record.levels[record.level];
            mNames[slot] = record.name;
            mTitles[slot] = next.name;
            mDescriptions[slot] = next.description;
            break;
        }
    }
    for (int i = 0; i < kOfferCount; ++i) {
        // A loaded image marks a real offer: without one the slot gets an empty title, and both
        // OfferAt and Draw pass over it.
        mImages[i] = TTexture::Get(TString(kUpgradeImageFolder) + mNames[i], 0);
        SetNamedText(this, TString::FormatString("item%d", i + 1).CStr(), mImages[i] ? mTitles[i] : TString());
    }
    // With nothing left to buy the player must still be able to go on.
    bool anyOffer = false;
    for (const auto& image : mImages)
        anyOffer = anyOffer || image != nullptr;
    ShowNamed(this, "continue", !anyOffer);
    if (upgradeWindow != nullptr) upgradeWindow->SetVisible(false);
    Invalidate();
    RefreshLevels();
}

void UpgradePicker::RefreshLevels()
{
    // Each name serves twice, as the text window's name and as the power-up's key.
    for (const char* name : kLevelTextNames) {
        TText* text = FindNamedText(this, name);
        if (text == nullptr) continue;
        text->SetText(mOwner != nullptr ? mOwner->GetPowerups().GetLevelName(TString(name)) : TString());
    }
    Invalidate();
}

int UpgradePicker::OfferAt(TIntPoint point) const
{
    for (int i = 0; i < kOfferCount; ++i) {
        if (!mImages[i]) continue;
        TIntPoint centre = OfferCentre(i);
        // Halves are whole numbers and the edges count as hits: a 101 pixel wide image centred at
        // 200 accepts x from 150 to 250.
        int halfWidth = mImages[i]->GetWidth() / 2;
        int halfHeight = mImages[i]->GetHeight() / 2;
        if (point.x >= centre.x - halfWidth && point.x <= centre.x + halfWidth && point.y >= centre.y - halfHeight &&
            point.y <= centre.y + halfHeight)
            return i;
    }
    return -1;
}

bool UpgradePicker::OnMouseMove(TIntPoint point)
{
    // Once a choice is made, hovering must not refill the description that FinishChoice clears.
    if (mState != kChoosing) return false;
    int offer = OfferAt(point);
    ReplaceText(this, "descrip", offer >= 0 ? mDescriptions[offer] : TString());
    return false;
}

bool UpgradePicker::OnMouseDown(TIntPoint point)
{
    if (mState != kChoosing) return false;
    int offer = OfferAt(point);
    if (offer < 0) return false;
    // The upgrade is applied at the click itself; the pause afterwards only delays the display.
    if (mOwner != nullptr) mOwner->ApplyPowerup(mNames[offer]);
    // Leaving kChoosing here makes later clicks return early, so one offer at most is bought.
    mState = kChosen;
    mChosen = offer;
    TWindowManager* manager = TheWindowManager();
    if (TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr)
        top->AddTask(new TUpgradePickerTask(this));
    Invalidate();
    return true;
}

void UpgradePicker::FinishChoice()
{
    int previous = mState;
    // From kChosen (1) this gives kDone (2), where Draw stops; the window changes below belong to
    // that step alone.
    mState += 1;
    if (previous != kChosen) return;
    ShowNamed(this, "continue", true);
    for (const char* name : {"item1", "item2", "item3", "descrip"})
        SetNamedText(this, name, TString());
    RefreshLevels();
    Invalidate();
}

void UpgradePicker::Draw()
{
    if (mState >= kDone) return;
    TPlatform* platform = GetPlatform();
    if (platform == nullptr || !platform->Begin2d()) return;
    // Sprites are placed from the viewport's origin, which is this window's corner while it draws:
    // the offers' points are the window's own.
    for (int i = 0; i < kOfferCount; ++i) {
        if (!mImages[i]) continue;
        TIntPoint centre = OfferCentre(i);
        mImages[i]->DrawSprite(TVector2{static_cast<float>(centre.x), static_cast<float>(centre.y)}, 1.0f, 1.0f, 0.0f, 0);
    }
    // Drawn after the offers so that the mark lies over the chosen picture.
    if (mState == kChosen && mSelect) {
        TIntPoint centre = OfferCentre(mChosen);
        mSelect->DrawSprite(TVector2{static_cast<float>(centre.x), static_cast<float>(centre.y)}, 1.0f, 1.0f, 0.0f, 0);
    }
    platform->End2d();
}
