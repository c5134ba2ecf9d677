// Small helpers the game's screens share: children found by name at any depth (missing ones are
// skipped), shown, hidden and given texts, and labels of the string table.
#pragma once
#include "tstring.h"
#include "window.h"

class TBitmap;
class TButton;
class TText;
class TModalWindow;

// The window of that name under parent at any depth (parent itself included), or null.
TWindow* FindNamed(TWindow* parent, const char* name);
// The named window when it is a text window, else null.
TText* FindNamedText(TWindow* parent, const char* name);
// The named window when it is a button, else null.
TButton* FindNamedButton(TWindow* parent, const char* name);
// The named window when it is a bitmap, else null.
TBitmap* FindNamedBitmap(TWindow* parent, const char* name);
// Shows or hides the named window; nothing when it is missing.
void ShowNamed(TWindow* parent, const char* name, bool visible);
// Hides the named window and puts a button back to its normal look.
void HideAndReset(TWindow* parent, const char* name);
// Gives the named text window the text; nothing when it is missing or not a text window.
void SetNamedText(TWindow* parent, const char* name, const TString& text);
// The string table's text of the label with up to two arguments (empty without a table).
TString GameString(const char* label, const TString& first = TString(), const TString& second = TString());
// Pushes a new modal window and runs the script file in it; returns the modal window.
TModalWindow* PushModalScript(const char* scriptFile);
