// The player chooser: one button for each of up to ten players, and the buttons to manage them.
#pragma once
#include "tstring.h"
#include "window.h"

class ChoosePlayerWindow : public TWindow {
public:
    static constexpr int kMaxPlayers = 10;

    // Registers SetPlayerChoices, GetCurrentSelectedUser and GetSelectedPlayerName.
    ChoosePlayerWindow();
    ~ChoosePlayerWindow() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new ChoosePlayerWindow(); }
    static TClassId ClassId() { return ClassIdOf(&ChoosePlayerWindow::CreateInstance); }

    void PostCreate() override;

    // Shows a named button for each player and checks the current one.
    void SetPlayerChoices();
    // The index of the first checked player button; 0 when none is checked.
    int GetCurrentSelectedUser();
    // The name of the player of the checked button.
    TString GetSelectedPlayerName();
};
