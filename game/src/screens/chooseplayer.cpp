/*
 * Runs the player chooser, in which a player's position in the application's user list is also the
 * number in its button's name, so index, button and name stay in step. The constructor opens three
 * methods to the menu script, PostCreate fills the buttons once, and the script can ask for
 * another fill when the users have changed. The selection is kept only in the buttons' checked
 * state and is read afresh for each query.
 */
#include "screens/chooseplayer.h"

#include "button.h"

#include "app/gameapp.h"
#include "screens/menuscript.h"
#include "screens/screenwindows.h"

namespace {

TString ButtonName(int index)
{
    return TString::FormatString("button%d", index);
}

}  // namespace

ChoosePlayerWindow::ChoosePlayerWindow()
{
    BindMenuGlobal("SetPlayerChoices", this, &ChoosePlayerWindow::SetPlayerChoices);
    BindMenuGlobal("GetCurrentSelectedUser", this, &ChoosePlayerWindow::GetCurrentSelectedUser);
    BindMenuGlobal("GetSelectedPlayerName", this, &ChoosePlayerWindow::GetSelectedPlayerName);
}

ChoosePlayerWindow::~ChoosePlayerWindow()
{
    // The globals were bound to this window, so they go before it does; a later script call would
    // otherwise reach a deleted object.
    UnbindMenuGlobal("SetPlayerChoices", this);
    UnbindMenuGlobal("GetCurrentSelectedUser", this);
    UnbindMenuGlobal("GetSelectedPlayerName", this);
}

bool ChoosePlayerWindow::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void ChoosePlayerWindow::PostCreate()
{
    SetPlayerChoices();
}

void ChoosePlayerWindow::SetPlayerChoices()
{
    TGameApp* app = TGameApp::Get();
    // With no application the count is 0, so no index is in use and the loop never gets as far as
    // reading a name through the null pointer.
    int count = app != nullptr ? app->GetNumUsers() : 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        TString name = ButtonName(i);
        bool used = i < count;
        ShowNamed(this, name.CStr(), used);
        if (!used) continue;
        if (TButton* button = FindNamedButton(this, name.CStr())) button->SetLabel(app->GetUserName(i));
    }
    // This build keeps no current player of its own: the first one is current.
    constexpr int kCurrentPlayer = 0;
    // The lowest checked index wins in GetCurrentSelectedUser, so each fill puts the selection
    // back to player 0.
    if (TButton* current = FindNamedButton(this, ButtonName(kCurrentPlayer).CStr())) current->SetChecked(true);
    for (const char* name : {"delete", "chooseok", "editname"})
        ShowNamed(this, name, count > 0);
    ShowNamed(this, "newplayer", count < kMaxPlayers);
}

int ChoosePlayerWindow::GetCurrentSelectedUser()
{
    for (int i = 0; i < kMaxPlayers; ++i) {
        TButton* button = FindNamedButton(this, ButtonName(i).CStr());
        if (button != nullptr && button->IsChecked()) return i;
    }
    return 0;
}

TString ChoosePlayerWindow::GetSelectedPlayerName()
{
    TGameApp* app = TGameApp::Get();
    return app != nullptr ? app->GetUserName(GetCurrentSelectedUser()) : TString();
}
