/*
 * Finds which screen is up by looking for its named window under the top one, then gives the
 * middle of the button that suits the goal. ChooseScreenPress tests the screens in a fixed order
 * and the first found decides. The helpers fill the press only when they return true, so they can
 * be tried one after another. Nothing is clicked here: the point, the key or the wish to close
 * goes back to the caller.
 */
#include "screenpilot.h"

#include <cstdio>

#include "window.h"

#include "screens/fullscreenwindow.h"
#include "screens/levelover.h"
#include "screens/upgradepicker.h"

namespace {

constexpr int kScreenChange = 0x5C;  // the pacing kind of a screen's button

// A visible window under a hidden parent does not show, so the whole chain of parents is walked;
// null does not show either.
bool Shows(TWindow* window)
{
    for (TWindow* w = window; w != nullptr; w = w->GetParent()) {
        if (!w->IsVisible())
            return false;
    }
    return window != nullptr;
}

// The middle of the named window under top when it shows (or, for a picture its parent draws
// itself, whenever it is there).
bool PressNamed(TWindow* top, const char* name, TScreenPress* press, bool drawnByParent = false)
{
    TWindow* window = top->FindChild(name, kAnyDepth);
    if (window == nullptr || !(drawnByParent ? Shows(window->GetParent()) : Shows(window)))
        return false;
    TRect rect;
    window->GetScreenRect(&rect);
    press->point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    press->key = ChangeKeyOfWindow(window);
    return true;
}

bool PressPicker(UpgradePicker& picker, TScreenPress* press)
{
    if (picker.GetState() != UpgradePicker::kChoosing)
        return PressNamed(&picker, "continue", press);
    // Takes the first offer that has an image. Its place is worked out from the spacing inside the
    // picker, and the key is the picker's own.
    for (int i = 0; i < UpgradePicker::kOfferCount; ++i) {
        if (!picker.HasOfferImage(i))
            continue;
        press->point = picker.LocalToScreen(
            TIntPoint{UpgradePicker::kFirstOfferX + UpgradePicker::kOfferSpacing * i, UpgradePicker::kOfferY});
        press->key = ChangeKeyOfWindow(&picker);
        return true;
    }
    // Nothing on offer: "continue" shows at once.
    return PressNamed(&picker, "continue", press);
}

bool PressLevelOver(TWindow* top, LevelOver& panel, const TGameGoal& goal, TScreenPress* press)
{
    // Compares by order: states before kFinished get no press.
    if (panel.GetState() < LevelOver::kFinished)
        return false;
    if (goal.finished) {
        if (PressNamed(top, "quit", press))
            return true;
        press->close = true;
        press->key = ChangeKeyOfWindow(&panel);
        return true;
    }
    // The first that shows wins, so quit is pressed here only when neither continue nor tryagain
    // shows.
    return PressNamed(top, "continue", press) || PressNamed(top, "tryagain", press) || PressNamed(top, "quit", press);
}

}  // namespace

uint64_t ChangeKeyOfWindow(const TWindow* window)
{
    // The address identifies the window, so its key stays the same from turn to turn.
    return (static_cast<uint64_t>(kScreenChange) << 56) ^ reinterpret_cast<uintptr_t>(window);
}

bool ChooseScreenPress(TWindow* top, const TGameGoal& goal, TScreenPress* press)
{
    if (top == nullptr)
        return false;
    *press = TScreenPress();
    // A window of this name but another class is passed over and the other screens are tried;
    // under leveloverwin the same mismatch ends the search.
    if (TWindow* picker = top->FindChild("upgradepicker", kAnyDepth)) {
        if (picker->IsKindOf(UpgradePicker::ClassId()))
            return PressPicker(*static_cast<UpgradePicker*>(picker), press);
    }
    if (TWindow* panel = top->FindChild("leveloverwin", kAnyDepth)) {
        if (panel->IsKindOf(LevelOver::ClassId()))
            return PressLevelOver(top, *static_cast<LevelOver*>(panel), goal, press);
        return false;
    }
    if (top->FindChild("levelintrowin", kAnyDepth) != nullptr)
        return PressNamed(top, "letsplay", press);
    if (top->FindChild("difficultybackground", kAnyDepth) != nullptr)
        return PressNamed(top, goal.career ? "easy" : goal.difficulty == 1 ? "medium" : goal.difficulty == 2 ? "hard" : "easy",
                          press);
    if (top->FindChild("chooserestaurant", kAnyDepth) != nullptr) {
        char name[8];
        // Restaurant 3 is the window r3; the last argument below asks only that its parent shows.
        std::snprintf(name, sizeof name, "r%d", goal.restaurant);
        return PressNamed(top, name, press, true);
    }
    if (top->FindChild("mainmenu", kAnyDepth) != nullptr) {
        if (goal.finished) {
            press->close = true;
            press->key = ChangeKeyOfWindow(top);
            return true;
        }
        return PressNamed(top, goal.career ? "play" : "endlessshift", press);
    }
    // The level screen's own button: an upgrade earned in an endless shift.
    if (top->FindChild("gamewindow", kAnyDepth) != nullptr)
        return PressNamed(top, "upgrade", press);
    return false;
}
