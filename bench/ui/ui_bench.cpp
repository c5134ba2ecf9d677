// A dialog of 40 panels with 25 buttons each (1000 buttons) on a stub display: sweeps the
// pointer over the buttons (hit test, capture, state messages, one update per move) and
// redraws one invalidated button at a time (dirty push-down and the tree walk); prints
// microseconds per operation.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "button.h"
#include "modalwindow.h"
#include "platform.h"
#include "stubdisplayhandler.h"
#include "sys/fakewindow.h"
#include "windowmanager.h"

namespace {

// Builds a real window tree on a fake window system and drives it only through
// TWindowManager::HandleEvent, as an event loop would. Idle events make the manager do its pending
// updates, so one follows each pointer move and each invalidation. Panels fill a grid of 8 by 5
// and buttons a grid of 5 by 5 within each panel. The command line may give the number of rounds.
constexpr int kPanels = 40;
constexpr int kPanelColumns = 8;
constexpr int kButtonsPerPanel = 25;
constexpr int kButtonsPerRow = 5;
constexpr int kButtonSide = 18;
// Buttons sit 20 apart but are 18 wide, leaving gaps of 2. A panel is 100 by 100, so the whole
// grid takes 800 by 500 of the 800 by 600 display.
constexpr int kPanelWidth = kButtonsPerRow * 20;
constexpr int kPanelHeight = kButtonsPerPanel / kButtonsPerRow * 20;
constexpr int kDefaultRounds = 20;

double Microseconds(std::chrono::steady_clock::time_point from, int operations)
{
    auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from);
    return elapsed.count() / operations;
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number; the lower bound of 1 also keeps the later divisions
    // from having zero operations.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    sys::TFakeWindowSystem windows;
    // Registered before the platform is created and unregistered after it is deleted, so the
    // platform never outlives its window system.
    sys::SetWindowSystem(&windows);
    auto* platform = new TPlatform(CreatePlatformData(nullptr, nullptr, "", 1, true));
    platform->SetDisplayHandler(new TStubDisplayHandler());
    platform->SetDisplay(800, 600, false);
    TWindowManager* wm = platform->GetWindowManager();

    auto* dialog = new TModalWindow();
    wm->PushModal(dialog);
    std::vector<TButton*> buttons;
    for (int p = 0; p < kPanels; ++p) {
        auto* panel = new TWindow();
        dialog->AddChild(panel, true);
        // The operators group from the left: panel 13 is in column 5, row 1, and goes to (500,
        // 100).
        panel->SetPosition(p % kPanelColumns * kPanelWidth, p / kPanelColumns * kPanelHeight);
        panel->SetSize(kPanelWidth, kPanelHeight);
        for (int b = 0; b < kButtonsPerPanel; ++b) {
            auto* button = new TButton(TButton::kPush, TString("b"), 0);
            panel->AddChild(button, true);
            // Positions are relative to the panel; button 13 goes to (60, 40) in each one.
            button->SetPosition(b % kButtonsPerRow * 20, b / kButtonsPerRow * 20);
            button->SetSize(kButtonSide, kButtonSide);
            buttons.push_back(button);
        }
    }
    // Lets the updates left by building the dialog run before the clock starts.
    wm->HandleEvent(TEvent{kEventIdle, 0, 0, 0});

    int moves = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        // Steps of 7 are shorter than a button, so the pointer moves within buttons, across gaps
        // and into neighbours. A round has 71 rows of 114 points, or 8094 moves.
        for (int y = 5; y < kPanelHeight * (kPanels / kPanelColumns); y += 7) {
            for (int x = 5; x < kPanelWidth * kPanelColumns; x += 7) {
                wm->HandleEvent(TEvent{kEventMouseMove, 0, x, y});
                wm->HandleEvent(TEvent{kEventIdle, 0, 0, 0});
                ++moves;
            }
        }
    }
    const double perMove = Microseconds(start, moves);

    int redraws = 0;
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (TButton* button : buttons) {
            button->Invalidate();
            // Without an idle event after each button, several invalidations could be served by
            // one update and the time per redraw would mean nothing.
            wm->HandleEvent(TEvent{kEventIdle, 0, 0, 0});
            ++redraws;
        }
    }
    const double perRedraw = Microseconds(start, redraws);

    std::printf("pointer move with update: %.2f us (%d moves)\n", perMove, moves);
    std::printf("one button redrawn: %.2f us (%d redraws over %zu buttons)\n", perRedraw, redraws, buttons.size());
    delete platform;
    sys::SetWindowSystem(nullptr);
    return 0;
}
