// An endless level on a stub display with the shipped data files: twelve groups waiting (eight
// of them taking their tick), every table of the floor, the waitress and the stations. Prints
// microseconds per tick (the phase machine and the actors) and per frame (the depth-sorted draw
// and the HUD).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "modalwindow.h"
#include "platform.h"
#include "stubdisplayhandler.h"
#include "sys/clock.h"
#include "sys/fakewindow.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/gamewindow.h"
#include "screens/screenfade.h"

namespace {
constexpr int kDefaultTicks = 2000;
constexpr int kWaitingGroups = 12;
constexpr uint32_t kTickMs = 16;

// Game time moves one tick period per tick, whatever the tick costs.
uint32_t gNow = 100000;
uint32_t BenchClock()
{
    return gNow;
}

double Microseconds(std::chrono::steady_clock::time_point from, int operations)
{
    auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from);
    return elapsed.count() / operations;
}
}  // namespace

int main(int argc, char** argv)
{
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultTicks;
    sys::SetClockSource(BenchClock);
    sys::TFakeWindowSystem windows;
    sys::SetWindowSystem(&windows);
    auto* platform = new TPlatform(CreatePlatformData(nullptr, nullptr, "", 1, true));
    platform->SetDisplayHandler(new TStubDisplayHandler());
    platform->SetDisplay(800, 600, false);
    // The data files are read from the run-time tree (the platform starts in the program's folder).
    std::filesystem::current_path(QF_RUNTIME_DIR);
    TWindowManager* manager = platform->GetWindowManager();
    manager->SetRoot(new TModalWindow());
    auto* modal = new TModalWindow();
    manager->PushModal(modal);
    TGameApp::Create();
    TGameApp::Get()->SetCurrentGameMode(argc > 2 ? std::atoi(argv[2]) : kGameModeWebEndless);

    auto* window = new GameWindow();
    window->SetName("gamewindow");
    modal->AddChild(window, true);
    auto* fade = new ScreenFade();
    fade->SetName("screenfade");
    window->AddChild(fade, true);
    window->PostCreate();
    manager->PopModal();
    TRestaurant* restaurant = window->GetRestaurant();
    TGroupType type;
    int colours[kMaxGroupSize] = {0, 1, 2, 3};
    for (int i = 0; i < kWaitingGroups; ++i)
        restaurant->AddWaitingGroup(std::make_unique<TCustomerGroup>(4, colours, type));
    restaurant->LayoutQueue();
    // Past the intro and the brightening into play.
    window->PauseGame(false);
    for (int i = 0; i < 100 && restaurant->GetPhase().phase != kPhasePlaying; ++i) {
        gNow += kTickMs;
        window->Update();
    }

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        gNow += kTickMs;
        window->Update();
    }
    const double perTick = Microseconds(start, ticks);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        window->Draw();
        window->DrawHud();
    }
    const double perFrame = Microseconds(start, ticks);

    std::printf("level tick: %.2f us (%d ticks, %zu tables)\n", perTick, ticks, restaurant->GetTables().size());
    std::printf("level frame: %.2f us\n", perFrame);
    TGameApp::Destroy();
    delete platform;
    sys::SetWindowSystem(nullptr);
    sys::SetClockSource(nullptr);
    return 0;
}
