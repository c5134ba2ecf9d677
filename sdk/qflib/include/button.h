// Push, toggle and radio buttons: a layered window whose layers picture its states; it tracks
// the pointer through the mouse capture, plays state sounds and posts state messages.
#pragma once
#include <memory>

#include "layeredwindow.h"

class TButton;
class TSound;

// What a click does; owned by the button.
class TButtonAction {
public:
    virtual ~TButtonAction() = default;
    // Runs the action for the clicked button; true when it ran.
    virtual bool Do(TButton* button) = 0;
};

class TButton : public TLayeredWindow {
public:
    // Kinds.
    static constexpr int kPush = 0;
    static constexpr int kToggle = 1;
    static constexpr int kRadio = 2;
    // States (also the sound indices).
    static constexpr int kNormal = 0;
    static constexpr int kPressed = 1;
    static constexpr int kHover = 2;
    // Option bits of the constructor.
    static constexpr int kOptionBeginGroup = 1;
    static constexpr int kOptionSendToParent = 2;
    static constexpr int kOptionClose = 4;
    static constexpr int kPushLayers = 3;   // normal, pressed, hover
    static constexpr int kCheckLayers = 4;  // unchecked, checked, unchecked hover, checked hover
    static constexpr int kSoundCount = 3;
    static constexpr int kSoundGroup = 1000;  // button sounds are effects

    // A button of the kind with the name and option bits; loads the click sound when named.
    TButton(int kind, const TString& name, int options, const char* clickSoundName = nullptr);
    // Leaves its state (releasing the capture), then drops the action and the sounds.
    ~TButton() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();

    // Back to the normal state; true.
    bool Init() override;
    bool OnMouseDown(TIntPoint point) override;
    bool OnMouseUp(TIntPoint point) override;
    bool OnMouseMove(TIntPoint point) override;
    bool OnMouseLeave() override;

    // Loads sound 0 (normal), 1 (click) or 2 (hover); an empty name clears it.
    void SetSound(int index, const char* name);
    // Takes the action (owned), deleting the previous one.
    void SetAction(TButtonAction* action);
    TButtonAction* GetAction() const { return mAction.get(); }
    // Sets the check (a radio button being checked unchecks the rest of its group).
    void SetChecked(bool checked);
    bool IsChecked() const { return mChecked; }
    // The caption: the text window named "label" in the subtree.
    void SetLabel(const TString& text);
    TString GetLabel();
    int GetKind() const { return mKind; }
    int GetState() const { return mState; }
    // Enters the state: sound, state message, layer.
    void SetState(int state);

private:
    bool IsOutside(TIntPoint point) const;
    void Click();
    void UncheckGroup();

    int mKind;
    int mState = kNormal;
    bool mSendToParent = false;
    bool mChecked = false;
    bool mClose = false;
    std::unique_ptr<TButtonAction> mAction;
    std::shared_ptr<TSound> mSounds[kSoundCount];
};
