// The window manager on a test platform with an 800 x 600 screen, and small builders for the
// windows that the game's scripts would make.
#pragma once
#include <gtest/gtest.h>

#include "button.h"
#include "modalwindow.h"
#include "stringtable.h"
#include "text.h"
#include "text/textfixtures.h"
#include "ui/uifixture.h"

namespace screens {

class ScreenTest : public ui::UiTest {
protected:
    void SetUp() override
    {
        ui::UiTest::SetUp();
        mFonts.Write("test.mvec", textfixtures::SquareFont());
        mFontName = (mFonts.Path() + "test.mvec").c_str();
    }

    // A modal window pushed on the stack, as the scripts' panels get.
    TModalWindow* PushPanel()
    {
        auto* modal = new TModalWindow();
        wm->PushModal(modal);
        return modal;
    }
    TWindow* Plain(TWindow* parent, const char* name, TRect rect = {0, 0, 10, 10})
    {
        auto* window = new TWindow();
        window->SetName(name);
        parent->AddChild(window, false);
        window->SetPosition(rect.left, rect.top);
        window->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        return window;
    }
    TText* Text(TWindow* parent, const char* name, const char* text = "")
    {
        auto* window = new TText();
        window->SetName(name);
        parent->AddChild(window, true);
        EXPECT_TRUE(window->Init(text, 200, 30, 0, mFontName, textfixtures::kUnitSize, TColor{1, 1, 1, 1}));
        return window;
    }
    TButton* Button(TWindow* parent, const char* name)
    {
        auto* button = new TButton(TButton::kPush, TString(name), 0);
        button->SetName(name);
        parent->AddChild(button, false);
        return button;
    }
    void Entry(const char* label, const char* text) { mPlatform->GetStringTable()->SetEntry(TString(label), TString(text)); }
    // Runs the top modal window's due tasks after the clock moved on.
    void RunTasks(int32_t advanceMs)
    {
        gTestNow += static_cast<uint32_t>(advanceMs);
        if (TModalWindow* top = wm->GetTopModal()) top->RunTasks(0);
    }
    static std::string Shown(TWindow* parent, const char* name)
    {
        TText* text = CastToText(parent->FindChild(name, -1));
        return text != nullptr ? text->GetText().CStr() : "<none>";
    }
    static bool Visible(TWindow* parent, const char* name)
    {
        TWindow* window = parent->FindChild(name, -1);
        return window != nullptr && window->IsVisible();
    }

    fixtures::TTempFolder mFonts;
    TString mFontName;
};

}  // namespace screens
