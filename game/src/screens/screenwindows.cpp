/*
 * Gives the screens lookups and setters that tolerate missing children, so a script may leave out
 * a window without every caller testing for it. FindNamed is the base of the other lookups, which
 * add a type check, and the setters build on those. PushModalScript creates the modal windows that
 * such scripts fill.
 */
#include "screens/screenwindows.h"

#include "bitmap.h"
#include "button.h"
#include "modalwindow.h"
#include "platform.h"
#include "stringtable.h"
#include "text.h"
#include "windowmanager.h"

#include "screens/fullscreenwindow.h"

TWindow* FindNamed(TWindow* parent, const char* name)
{
    if (parent == nullptr) return nullptr;
    return parent->FindChild(name, kAnyDepth);
}

TText* FindNamedText(TWindow* parent, const char* name)
{
    return CastToText(FindNamed(parent, name));
}

TButton* FindNamedButton(TWindow* parent, const char* name)
{
    return CastToButton(FindNamed(parent, name));
}

TBitmap* FindNamedBitmap(TWindow* parent, const char* name)
{
    TWindow* window = FindNamed(parent, name);
    // The class must be checked before the cast, since a script may give the name to another kind
    // of window.
    if (window == nullptr || !window->IsKindOf(TBitmap::ClassId())) return nullptr;
    return static_cast<TBitmap*>(window);
}

void ShowNamed(TWindow* parent, const char* name, bool visible)
{
    if (TWindow* window = FindNamed(parent, name)) window->SetVisible(visible);
}

void HideAndReset(TWindow* parent, const char* name)
{
    TWindow* window = FindNamed(parent, name);
    if (window == nullptr) return;
    window->SetVisible(false);
    // Without the reset, a button hidden while pressed would come back with its pressed look.
    if (TButton* button = CastToButton(window)) button->SetState(TButton::kNormal);
}

void SetNamedText(TWindow* parent, const char* name, const TString& text)
{
    if (TText* window = FindNamedText(parent, name)) window->SetText(text);
}

TString GameString(const char* label, const TString& first, const TString& second)
{
    TPlatform* platform = GetPlatform();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    if (table == nullptr) return TString();
    return table->GetString(TString(label), first, second);
}

TModalWindow* PushModalScript(const char* scriptFile)
{
    TWindowManager* manager = TheWindowManager();
    if (manager == nullptr) return nullptr;
    // The whole screen, whatever the size of the modal window below: the scripts place their
    // panels against it.
    auto* modal = new TModalWindow();
    modal->SetSize(kScreenWidth, kScreenHeight);
    // The push must come before the script runs: windows such as LevelOver and PreLoader attach
    // their tasks to the top modal window in their constructors.
    manager->PushModal(modal);
    // Without a script the modal window is still pushed and returned, only empty, so callers must
    // expect its children to be missing.
    if (manager->GetScript() != nullptr) manager->RunWindowScript(modal, scriptFile);
    return modal;
}
