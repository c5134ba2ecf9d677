/*
 * Turns mouse events into button states, and states into sounds, messages and the visible layer.
 * The mouse handlers take and release the capture and go through SetState, while a press and
 * release inside the button ends in Click. Click runs the action, posts the press message and
 * updates the check mark. Radio buttons share a group with neighbouring siblings, of which
 * SetChecked leaves at most one checked.
 */
#include "button.h"

#include "modalwindow.h"
#include "sound.h"
#include "text.h"
#include "windowmanager.h"
#include "windowscript.h"

namespace {

std::shared_ptr<TSound> LoadButtonSound(const char* name)
{
    if (name == nullptr || name[0] == '\0') return {};
    return TSound::Get(TString(name), true, TButton::kSoundGroup);
}

}  // namespace

TButton::TButton(int kind, const TString& name, int options, const char* clickSoundName)
    : TLayeredWindow(kind == kPush ? kPushLayers : kCheckLayers), mKind(kind)
{
    if ((options & kOptionBeginGroup) != 0) AddFlags(kWindowBeginGroup);
    mSendToParent = (options & kOptionSendToParent) != 0;
    mClose = (options & kOptionClose) != 0;
    SetName(name);
    // Children added from here on belong to layer 0 until another layer is selected.
    SetLayer(0);
    mSounds[kPressed] = LoadButtonSound(clickSoundName);
}

TButton::~TButton()
{
    // Gives back the mouse capture if the button still holds it, so the manager is not left with a
    // pointer to a destroyed window.
    OnMouseLeave();
    mAction.reset();
    for (auto& sound : mSounds) sound.reset();
}

TClassId TButton::ClassId()
{
    return ClassIdOf(&TButton::ClassId);
}

bool TButton::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TLayeredWindow::ClassId() || id == TWindow::ClassId();
}

bool TButton::Init()
{
    SetState(kNormal);
    return true;
}

void TButton::SetSound(int index, const char* name)
{
    if (index < 0 || index >= kSoundCount) return;
    mSounds[index] = LoadButtonSound(name);
}

void TButton::SetAction(TButtonAction* action)
{
    // The button owns the action from now on, and the previous one is deleted.
    mAction.reset(action);
}

void TButton::SetState(int state)
{
    // Sounds and messages belong to a change of state only. The layer below is set on each call,
    // because SetChecked uses this method to refresh it.
    if (state != mState) {
        // The press sound is left out here, since Click plays it once the press has counted.
        if (state != kPressed && state >= 0 && state < kSoundCount && mSounds[state]) mSounds[state]->Play(false);
        // Indexed by state, so the order must follow the state constants.
        static constexpr int kStateMessage[] = {kButtonNormal, kButtonPressed, kButtonHover};
        TWindowManager* manager = TheWindowManager();
        if (manager != nullptr && state >= 0 && state < kSoundCount)
            manager->PostMessage(new TMessage(kStateMessage[state], GetName()));
    }
    mState = state;
    const int checked = mChecked ? 1 : 0;
    if (mKind == kPush) {
        SetLayer(state);
    } else if (mKind == kToggle || mKind == kRadio) {
        // Check buttons have layers 0 and 1 for unchecked and checked, and 2 and 3 for the same
        // under the mouse. While pressed, the opposite mark shows: a checked button has layer 1,
        // shows 0 when pressed and 3 on hover.
        switch (state) {
            case kNormal: SetLayer(checked); break;
            case kPressed: SetLayer(1 - checked); break;
            case kHover: SetLayer(2 + checked); break;
            default: break;
        }
    }
}

bool TButton::IsOutside(TIntPoint point) const
{
    TRect client;
    GetClientRect(&client);
    return !client.Contains(point.x, point.y);
}

bool TButton::OnMouseMove(TIntPoint point)
{
    if (mState == kNormal) {
        SetState(kHover);
        // With the capture, moves outside the button still arrive here, which is how the test
        // below notices the mouse leaving.
        if (TWindowManager* manager = TheWindowManager()) manager->SetCapture(this);
    }
    if (IsOutside(point)) OnMouseLeave();
    return true;
}

bool TButton::OnMouseDown(TIntPoint point)
{
    // A button in the hover or pressed state took the capture earlier.
    if (mState == kNormal) {
        if (TWindowManager* manager = TheWindowManager()) manager->SetCapture(this);
    }
    SetState(kPressed);
    if (IsOutside(point)) OnMouseLeave();
    return true;
}

bool TButton::OnMouseLeave()
{
    // Must look at the old state before SetState changes it: a normal button holds no capture to
    // release.
    if (mState != kNormal) {
        if (TWindowManager* manager = TheWindowManager()) manager->ReleaseCapture(this);
    }
    SetState(kNormal);
    return true;
}

bool TButton::OnMouseUp(TIntPoint point)
{
    // No hover or press is in progress, so the release does not concern this button.
    if (mState == kNormal) return true;
    if (IsOutside(point)) {
        OnMouseLeave();
        return true;
    }
    if (mState != kPressed) {
        // A release without a press over the button is no click: the check stays.
        SetState(kHover);
        return true;
    }
    Click();
    return true;
}

// A press and release over the button. The action may close or replace the dialog, after
// which the button leaves itself alone.
void TButton::Click()
{
    TWindowManager* manager = TheWindowManager();
    if (mClose && manager != nullptr) {
        manager->PostMessage(new TMessage(kCloseWindow, GetName()));
        // Leaves the button's name for the script as the result of the closed window.
        if (TWindowScript* script = manager->GetScript()) script->SetGlobalString("gReturnValue", GetName());
    }
    bool topChanged = false;
    if (mAction) {
        // Finds the nearest modal window above the button, or the outermost parent if there is
        // none. This must happen before the action, which may change the window tree.
        TWindow* modal = this;
        while (!modal->IsModal() && modal->GetParent() != nullptr) modal = modal->GetParent();
        mAction->Do(this);
        // A different top modal means that the action opened, closed or replaced a dialog.
        topChanged = manager != nullptr && static_cast<TWindow*>(manager->GetTopModal()) != modal;
    }
    if (mSounds[kPressed]) mSounds[kPressed]->Play(false);
    if (manager != nullptr) {
        auto* press = new TMessage(kButtonPress, GetName());
        if (mSendToParent) {
            TModalWindow* top = manager->GetTopModal();
            // The press goes to the parent of the top modal window, looked up after the action has
            // run.
            press->SetTarget(top != nullptr ? top->GetParent() : nullptr);
            manager->PostMessage(press);
        } else if (topChanged) {
            // The message was never posted, so it is still owned here and has to be freed.
            delete press;
            return;
        } else {
            press->SetTarget(GetParent());
            manager->PostMessage(press);
        }
    }
    if (mKind == kRadio) {
        // A radio button that is clicked again stays checked, whereas a toggle flips.
        SetChecked(true);
    } else if (mKind == kToggle) {
        SetChecked(!mChecked);
    }
    // The mouse is still over the button, since OnMouseUp ruled out the other case.
    SetState(kHover);
}

// Clears the other buttons of this one's group, which runs from the last group start at or before
// it up to the next start. With A and C as starts in the order A, B, C, D, a call for D clears C
// and leaves A and B alone.
void TButton::UncheckGroup()
{
    TWindow* parent = GetParent();
    if (parent == nullptr) return;
    // Siblings in creation order: the child list from back to front.
    const auto& siblings = parent->GetChildren();
    // The end position stands for "no group start found"; then nothing is unchecked.
    auto start = siblings.rend();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        if (((*it)->GetFlags() & kWindowBeginGroup) != 0) start = it;
        if (*it == this) break;
    }
    if (start == siblings.rend()) return;
    for (auto it = start; it != siblings.rend(); ++it) {
        if (it != start && ((*it)->GetFlags() & kWindowBeginGroup) != 0) break;
        TButton* other = CastToButton(*it);
        // Passing false never leads back into UncheckGroup, so this cannot recurse.
        if (other != nullptr && other != this) other->SetChecked(false);
    }
}

void TButton::SetChecked(bool checked)
{
    if (mKind == kRadio && checked) UncheckGroup();
    mChecked = checked;
    // The state stays the same, so this only updates the layer, without sound or message.
    SetState(mState);
}

void TButton::SetLabel(const TString& text)
{
    if (TText* label = CastToText(FindChild("label", -1))) label->SetText(text);
}

TString TButton::GetLabel()
{
    if (TText* label = CastToText(FindChild("label", -1))) return label->GetText();
    // A button without a child text named "label" reports an empty label.
    return TString("");
}
