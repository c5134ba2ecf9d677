/*
 * Starts the game on a fake window system and a clock of its own, then opens screens from scripts,
 * plays them and saves pictures. Time moves only in Frames and Ticks, 16 ms a turn; mouse events
 * and button presses take none, so a caller runs frames after them to see their effect. Screens
 * live on the manager's modal stack, whose root stays throughout, and Take reads that stack to
 * judge the top screen apart from those below. The clock and window system are set for the whole
 * process and withdrawn by the destructor, so one stage may exist at a time.
 */
#include "shotstage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "clipcheck.h"
#include "modalwindow.h"
#include "platform.h"
#include "platform/display/dxdisplayhandler.h"
#include "platform/platformdata.h"
#include "stringtable.h"
#include "sys/clock.h"
#include "sys/presenter.h"
#include "windowmanager.h"
#include "windowscript.h"

#include "app/gameapp.h"
#include "app/gamemain.h"
#include "app/portalbuild.h"
#include "screens/fullscreenwindow.h"
#include "screens/mainmenu.h"
#include "screens/preloader.h"
#include "screens/screenfade.h"
#include "screens/gamewindow.h"
#include "sim/customer.h"
#include "sim/levelphases.h"
#include "sim/restaurant.h"
#include "sim/table.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kFrameMs = 16;  // the game's frame period
constexpr int kMaxWaitFrames = 3000;  // 48 s of game time: longer means the screen is stuck
constexpr int kSeatFrames = 40;       // a seated group settles at its table within this many frames
// Two fills no picture of the game draws both of: a pixel that keeps them shows nothing of its own.
constexpr uint32_t kFills[] = {0xFF00FF, 0x00FF01};

// The stage's time in ms. It only grows and is not reset between stages.
uint32_t gNow = 100000;
uint32_t StageClock()
{
    return gNow;
}

// Splits 0xRRGGBB into channels from 0 to 1: 0x00FF01 gives red 0, green 1 and blue 1/255. The
// fill has to come back from the frame as exactly the same number, or TopOver's pixels could not
// be compared with it.
TColor ColourOf(uint32_t rgb)
{
    return TColor{static_cast<float>(rgb >> 16 & 0xFF) / 255.0f, static_cast<float>(rgb >> 8 & 0xFF) / 255.0f,
                  static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// Both casts are unchecked and rely on the display handler the constructor installs.
sys::TNullPresenter* Presenter(TPlatform* platform)
{
    auto* display = static_cast<TDxDisplayHandler*>(platform->GetDisplayHandler());
    return static_cast<sys::TNullPresenter*>(display->mData->mDxContext->GetPresenter());
}

// The modal windows from the root up to the top (each lies on the one before it).
std::vector<TWindow*> ModalStack(TWindowManager* manager)
{
    // Walks from the top to the root through the parents and inserts at the front, so the root
    // comes first and back() is the top. Parents that are not modal are passed over.
    std::vector<TWindow*> stack;
    for (TWindow* window = manager->GetTopModal(); window != nullptr; window = window->GetParent()) {
        if (window->IsModal())
            stack.insert(stack.begin(), window);
    }
    return stack;
}

// The level under a panel counts as dimmed while its fade is at least the level's dimming.
bool IsDimmedLevel(TWindow* modal)
{
    // Expects the modal window just below the top one. The class is checked before the cast, since
    // another kind of window could bear the name.
    TWindow* fade = modal->FindChild("screenfade", kAnyDepth);
    return fade != nullptr && fade->IsVisible() && fade->IsKindOf(ScreenFade::ClassId()) &&
           static_cast<ScreenFade*>(fade)->GetFade() >= kDimmedFade;
}

}  // namespace

TShotStage::TShotStage(const std::string& runtimeDir, const std::string& outDir) : mOutDir(outDir)
{
    // Set before the platform is made, so that it starts on the stage's clock and windows.
    sys::SetClockSource(StageClock);
    sys::SetWindowSystem(&mWindows);
    // Made absolute before the working folder changes; a relative path would mean another place
    // afterwards.
    const std::string program = std::filesystem::absolute(runtimeDir).string() + "/";
    std::filesystem::current_path(program);
    // Embedded, as the tests' platforms: no single-instance lock, so a game may run beside.
    TPlatformData* data = CreatePlatformData(nullptr, nullptr, "", 1, true);
    std::snprintf(data->mProgramFolder, sizeof data->mProgramFolder, "%s", program.c_str());
    std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%sassets/", program.c_str());
    mPlatform = new TPlatform(data);
    // Made, the platform moved to its program's folder and named it; the game reads the tree's.
    std::filesystem::current_path(program);
    std::snprintf(data->mProgramFolder, sizeof data->mProgramFolder, "%s", program.c_str());
    std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%sassets/", program.c_str());
    // Labels are translated only if the string table was loaded.
    if (mPlatform->GetStringTable()->Load((program + "assets/strings.xml").c_str()))
        Manager()->SetTranslateLabels(true);
    // The order counts: the window, then the display handler, then the game, which sets up display
    // and sound on them.
    mPlatform->CreateAppWindow();
    mPlatform->SetDisplayHandler(new TDxDisplayHandler());
    TGameApp::Create();
    TGameApp::Get()->InitDisplayAndSound();
    // The root is the floor of the stack, which CloseAll and PlayLevel leave in place.
    if (Manager()->GetRoot() == nullptr)
        Manager()->SetRoot(new TModalWindow());
    // Registered before the first script is opened, so that scripts find these functions and
    // window types.
    RegisterPortalFunctions(Manager()->GetScript()->GetState());
    RegisterGameWindowTypes(Manager());
    // Everything loads at once here: only the loading screen's own picture waits for it.
    SetPreloadCheck([] { return true; });
}

TShotStage::~TShotStage()
{
    // Takes down in reverse: the windows while game and platform still live, then the game, then
    // the platform. The window system and clock go last, because the platform may still use them
    // while it is deleted.
    CloseAll();
    Frames(1);
    TGameApp::Destroy();
    PreLoader::FreeAll();
    SetPreloadCheck(nullptr);
    delete mPlatform;
    sys::SetWindowSystem(nullptr);
    sys::SetClockSource(nullptr);
}

TWindowManager* TShotStage::Manager() const
{
    return mPlatform->GetWindowManager();
}

TModalWindow* TShotStage::Open(const char* script)
{
    // The manager owns the window once it is pushed; the returned pointer is good until it is
    // popped.
    auto* modal = new TModalWindow();
    OpenIn(modal, script);
    return modal;
}

void TShotStage::OpenIn(TModalWindow* modal, const char* script)
{
    // Pushed first, so the script fills a window that is already on the stack.
    Manager()->PushModal(modal);
    Manager()->RunWindowScript(modal, script);
}

void TShotStage::CloseAll()
{
    while (Manager()->GetModalCount() > 1)
        Manager()->PopModal();
}

void TShotStage::Frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // The clock moves before the tasks run, so they see the new time; the idle event then does
        // the rest of the frame.
        gNow += kFrameMs;
        mPlatform->RunTasks(0);
        Manager()->HandleEvent(TEvent{kEventIdle, 0, 0, 0});
    }
}

void TShotStage::Ticks(int count)
{
    for (int i = 0; i < count; ++i) {
        gNow += kFrameMs;
        mPlatform->RunTasks(0);
        // No idle event is sent here, so the top window's tasks are run directly. The top is asked
        // for again each turn, as a task may open or close a window.
        if (TModalWindow* top = Manager()->GetTopModal())
            top->RunTasks(0);
    }
}

GameWindow* TShotStage::OpenLevel()
{
    CloseAll();
    TModalWindow* level = Open("scripts/game.lua");
    // Searched from the window just opened and not through Find, because the intro may already lie
    // on top.
    auto* game = dynamic_cast<GameWindow*>(level->FindChild("gamewindow", kAnyDepth));
    if (game == nullptr || game->GetRestaurant() == nullptr) {
        std::fprintf(stderr, "screens: the level screen was not made\n");
        return nullptr;
    }
    return game;
}

void TShotStage::PlayLevel(GameWindow* game)
{
    // Climbs to the modal window that holds the game, then pops what lies above it. If there were
    // none, the popping would stop at the root.
    TWindow* level = game;
    while (level != nullptr && !level->IsModal())
        level = level->GetParent();
    while (Manager()->GetModalCount() > 1 && Manager()->GetTopModal() != level)
        Manager()->PopModal();
    game->PauseGame(false);
    TRestaurant& restaurant = *game->GetRestaurant();
    // Gives up after 3000 ticks and returns in either case.
    for (int i = 0; i < kMaxWaitFrames && restaurant.GetPhase().phase != kPhasePlaying; ++i)
        Ticks(1);
}

void TShotStage::SeatWaitingGroups(TRestaurant& restaurant)
{
    for (const auto& table : restaurant.GetTables()) {
        // Occupied tables are skipped, as are all that remain once nobody waits.
        if (table->GetGroup() != nullptr || restaurant.GetGroups().empty())
            continue;
        // The front group is read afresh for each table, so one that the last table did not take
        // is offered to the next.
        const TIntPoint from = Middle(restaurant.GetGroups().front()->GetCustomers().front()->GetRect());
        const TIntPoint to = Middle(table->GetDropRect());
        Mouse(kEventMouseMove, from.x, from.y);
        Mouse(kEventMouseDown, from.x, from.y);
        Mouse(kEventMouseMove, to.x, to.y);
        Mouse(kEventMouseUp, to.x, to.y);
        Ticks(kSeatFrames);
    }
}

void TShotStage::DrawFrame()
{
    Manager()->Update();
}

void TShotStage::Mouse(int type, int x, int y)
{
    Manager()->HandleEvent(TEvent{type, 0, x, y});
}

TWindow* TShotStage::Find(const char* name) const
{
    // Windows below the top modal window are not searched.
    TModalWindow* top = Manager()->GetTopModal();
    return top != nullptr ? top->FindChild(name, kAnyDepth) : nullptr;
}

void TShotStage::Press(TWindow* window, const char* button)
{
    if (window == nullptr)
        return;
    TMessage message(kButtonPress, TString(button));
    window->OnMessage(&message);
}

const sys::TSurface* TShotStage::Render()
{
    // Invalidating the root and forcing the redraw draws clean windows too; without it, areas
    // freed by hidden windows could keep old pixels.
    Manager()->GetRoot()->Invalidate(nullptr);
    Manager()->SetForceRedraw();
    Manager()->Update();
    return Presented();
}

const sys::TSurface* TShotStage::Presented() const
{
    return Presenter(mPlatform)->Frame();
}

sys::TSoftDevice* TShotStage::Device() const
{
    return static_cast<TDxDisplayHandler*>(mPlatform->GetDisplayHandler())->mData->mDevice;
}

sys::TSurfacePtr TShotStage::BackBuffer() const
{
    return static_cast<TDxDisplayHandler*>(mPlatform->GetDisplayHandler())->mData->mDxContext->GetBackBuffer();
}

std::vector<uint32_t> TShotStage::TopOver(uint32_t fill)
{
    // Hides every modal window but the top, paints the fill and draws again: where the top screen
    // paints nothing, the fill remains. The root is on the stack, so pop_back has an element to
    // remove.
    std::vector<TWindow*> stack = ModalStack(Manager());
    stack.pop_back();  // the top one stays
    for (TWindow* modal : stack)
        modal->SetVisible(false);
    if (mPlatform->BeginDraw(false)) {
        mPlatform->Begin2d();
        mPlatform->FillRect(TRect{0, 0, kWidth, kHeight}, ColourOf(fill));
        mPlatform->End2d();
        mPlatform->EndDraw(false);
    }
    const sys::TSurface* frame = Render();
    std::vector<uint32_t> pixels;
    // Without a frame the list stays empty, and Take then counts no uncovered pixels. The mask
    // drops the top byte, so only the colour is compared.
    for (int y = 0; frame != nullptr && y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(frame->GetPixel(x, y) & 0xFFFFFFu);
    // Shown again, so that Take's last rendering has the whole stack.
    for (TWindow* modal : stack)
        modal->SetVisible(true);
    return pixels;
}

TShotReport TShotStage::Take(const std::string& name)
{
    TShotReport report;
    report.name = name;
    std::vector<TWindow*> stack = ModalStack(Manager());
    // The top screen first, alone over each fill, then the whole picture as the player sees it.
    const std::vector<uint32_t> first = TopOver(kFills[0]);
    const std::vector<uint32_t> second = TopOver(kFills[1]);
    // A pixel counts only if it kept both fills. An untouched one reads 0xFF00FF, then 0x00FF01,
    // and adds 1; one painted magenta reads 0xFF00FF twice and adds nothing.
    for (size_t i = 0; i < first.size() && i < second.size(); ++i)
        report.uncovered += first[i] == kFills[0] && second[i] == kFills[1];
    // The window just below the top is tested, which needs at least two on the stack.
    report.dimmed = stack.size() >= 2 && IsDimmedLevel(stack[stack.size() - 2]);
    report.clipped = FindClipped(stack.back());
    // The last frame still shows the top screen over the second fill, so the full stack is drawn
    // again before the file is written.
    Render();
    if (!Presenter(mPlatform)->WritePng(mOutDir + "/" + name + ".png"))
        std::fprintf(stderr, "screens: cannot write %s/%s.png\n", mOutDir.c_str(), name.c_str());
    return report;
}
