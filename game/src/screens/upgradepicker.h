// The between-levels choice of one upgrade out of three offered side by side: a click buys it,
// the choice stays marked for a second, then "continue" appears.
#pragma once
#include <memory>

#include "screens/windowtask.h"
#include "tstring.h"
#include "window.h"

class TTexture;
class TUpgradeOwner;
class UpgradePicker;

// Ends the picker's one-second pause after a choice; ends with the picker.
class TUpgradePickerTask : public TWindowTask {
public:
    static constexpr int32_t kDelayMs = 1000;
    explicit TUpgradePickerTask(UpgradePicker* picker);
    bool Step() override;
};

class UpgradePicker : public TWindow {
public:
    static constexpr int kOfferCount = 3;
    static constexpr int kChoosing = 0;
    static constexpr int kChosen = 1;
    static constexpr int kDone = 2;
    static constexpr int kFirstOfferX = 200;
    static constexpr int kOfferSpacing = 150;
    static constexpr int kOfferY = 175;

    // Loads the select image.
    UpgradePicker();
    ~UpgradePicker() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new UpgradePicker(); }
    static TClassId ClassId() { return ClassIdOf(&UpgradePicker::CreateInstance); }

    void Draw() override;
    // Buys the offer under the point (state 0 only); true when one was hit.
    bool OnMouseDown(TIntPoint point) override;
    // Shows the description of the offer under the point in "descrip"; never consumes the move.
    bool OnMouseMove(TIntPoint point) override;

    // Fills the three offers from the owner's table upgrade and power-ups (owner not owned);
    // "continue" stays hidden until a choice unless nothing could be offered; the level screen's
    // "upgrade" window (may be null) hides.
    void SetupOffers(TUpgradeOwner* owner, TWindow* upgradeWindow);
    // Shows each power-up's current level name in the text window of its name.
    void RefreshLevels();
    // The end of the pause after a choice.
    void FinishChoice();

    int GetState() const { return mState; }
    int GetChosen() const { return mChosen; }
    const TString& GetOfferName(int index) const { return mNames[index]; }
    const TString& GetOfferTitle(int index) const { return mTitles[index]; }
    bool HasOfferImage(int index) const { return mImages[index] != nullptr; }

private:
    // The first offer with an image whose box holds the point, or -1.
    int OfferAt(TIntPoint point) const;

    std::shared_ptr<TTexture> mImages[kOfferCount];
    std::shared_ptr<TTexture> mSelect;
    TString mNames[kOfferCount];
    TString mTitles[kOfferCount];
    TString mDescriptions[kOfferCount];
    int mState = kChoosing;
    int mChosen = 0;
    TUpgradeOwner* mOwner = nullptr;
};
