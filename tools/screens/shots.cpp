/*
 * Walks one shared stage through the menus, a career level and an endless level, and gathers a
 * report for each picture taken. The three walks run one after the other; when they run through,
 * each closes its windows, and a level opening clears the stack itself, so a walk cut short does
 * not disturb the next. Waiting is counted in stage frames of 16 ms, except for the online high
 * scores, whose request also needs real time. Level walks set the game mode before they open the
 * level, then force each outcome by adding points or ending the game directly. The reports pile up
 * in picture order and are moved out once at the end.
 */
#include "shots.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "hiscoreclient.h"
#include "modalwindow.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/gamewindow.h"
#include "screens/hiscoresubmit.h"
#include "screens/hiscorewindow.h"
#include "screens/levelover.h"
#include "screens/upgradepicker.h"
#include "sim/customer.h"
#include "sim/restaurant.h"
#include "sim/table.h"
#include "sim/tutorial.h"

namespace {

// 40 frames of 16 ms are 640 ms of game time.
constexpr int kSettleFrames = 40;         // slide-ins and fades end within this many frames
constexpr int kMaxWaitFrames = 3000;      // 48 s of game time: longer means the screen is stuck
constexpr int kBusyFloorTicks = 900;      // groups arrive and settle for 14 s of game time
// Real milliseconds slept per stage frame, so a wait of all 3000 frames lasts at least 15 s on the
// wall clock.
constexpr int kRequestPollMs = 5;
// 80 frames of 16 ms make 1280 ms, which leaves 280 ms beyond the 1000 ms.
constexpr int kChoiceFrames = 80;         // the picker shows "continue" 1000 ms after a choice
constexpr const char kRefusedService[] = "http://127.0.0.1:9/hiscore";  // nothing listens there

// Borrows the stage, which must outlive it.
class TShots {
public:
    explicit TShots(TShotStage& stage) : mStage(stage) {}

    void Take(const std::string& name)
    {
        // One frame runs first, so that what the last step changed is processed before the
        // picture.
        mStage.Frames(1);
        mReports.push_back(mStage.Take(name));
    }

    void Menus()
    {
        mStage.Open("scripts/mainmenu.lua");
        Settle("mainmenu");
        mStage.Open("scripts/chooseplayer.lua");
        Settle("chooseplayer");
        // The player chooser goes, which leaves the main menu under the high scores.
        mStage.Manager()->PopModal();
        HighScores();
        mStage.CloseAll();
        // The chooser takes the menu's place; the difficulty opens over it.
        mStage.Open("scripts/chooserestaurant.lua");
        Settle("chooserestaurant");
        mStage.Open("scripts/choosedifficulty.lua");
        Settle("choosedifficulty");
        mStage.CloseAll();
        mStage.Open("scripts/loading.lua");
        // Pictured after the single frame of Take, not settled for forty: the stage's preload
        // check already answers true.
        Take("loading");
        mStage.CloseAll();
        mStage.Frames(1);
    }

    void CareerLevel()
    {
        TGameApp::Get()->SetCurrentGameMode(kGameModeCareer);
        GameWindow* game = OpenLevel("level1-tutorial-intro");
        // A level that was not made ends this walk only; the reports so far are kept.
        if (game == nullptr)
            return;
        Tutorial(game);
        EndLevel(game, true, "level1-over-won");
        // Two power-ups bought earlier: the picker shows the longest names of their levels.
        for (const char* bought : {"shoes", "drinks"})
            game->GetRestaurant()->ApplyPowerup(TString(bought));
        // Opens over the level-over panel, with the level still on the stack below.
        mStage.Open("scripts/upgradepicker.lua");
        Settle("upgrade-picker");
        ChooseFirstOffer("upgrade-picker-chosen");
        mStage.CloseAll();
        // CloseAll popped the level's window, so the old pointer is not used again and the level
        // is opened anew. Its intro was pictured the first time, hence no name.
        game = OpenLevel(nullptr);
        if (game == nullptr)
            return;
        EndLevel(game, false, "level1-over-lost");
        mStage.CloseAll();
    }

    void EndlessLevel()
    {
        TGameApp::Get()->SetCurrentGameMode(kGameModeWebEndless);
        GameWindow* game = OpenLevel("endless-intro");
        if (game == nullptr)
            return;
        // The first stretch lets groups arrive, the seating empties the queue onto the tables, and
        // the second stretch gives the seated groups time to make the floor busy.
        mStage.Ticks(kBusyFloorTicks);
        mStage.SeatWaitingGroups(*game->GetRestaurant());
        mStage.Ticks(kBusyFloorTicks);
        Take("endless-play-busy");
        // The sub-level's goal reached: the HUD offers its upgrade button.
        TRestaurant& restaurant = *game->GetRestaurant();
        restaurant.GetScoreKeeper().AddPoints(restaurant.GetLevel().GetGoal(), 0.0f, 0.0f);
        mStage.Ticks(kSettleFrames);
        Take("endless-play-upgrade");
        game->GetRestaurant()->EndEndlessGame();
        AwaitPanel("endless-game-over");
        mStage.CloseAll();
    }

    // Empties the list by moving it, so it is called once, after the last picture.
    std::vector<TShotReport> Reports() { return std::move(mReports); }

private:
    void Settle(const std::string& name)
    {
        // With the frame that Take adds, the picture comes 41 frames (656 ms) after the call.
        mStage.Frames(kSettleFrames);
        Take(name);
    }

    // The local tables, the submit form over them, then the service that cannot be reached.
    void HighScores()
    {
        mStage.Open("scripts/highscores.lua");
        Settle("highscores-local");
        // Made here rather than by Open, which builds a plain modal window; the manager owns it
        // once OpenIn has pushed it.
        auto* dialog = new HiscoreSubmitDialog(nullptr, TGameApp::Get()->GetHiscoreClient());
        mStage.OpenIn(dialog, "scripts/hiscoresubmit.lua");
        dialog->Fill();
        dialog->ShowForm();
        Settle("hiscore-submit");
        // Find searches the top modal window only, so the form must go before the high score
        // window can be found.
        mStage.Manager()->PopModal();
        mStage.Frames(1);

        auto* window = dynamic_cast<HiscoreWindow*>(mStage.Find("hiscorewindow"));
        if (window == nullptr)
            return;
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "screens-hiscore";
        std::filesystem::create_directories(folder);
        // Written before the client is given the folder, so that the refused address is already in
        // place.
        if (FILE* file = std::fopen((folder / kHiscoreServerFile).c_str(), "w")) {
            std::fputs(kRefusedService, file);
            std::fputs("\n", file);
            std::fclose(file);
        }
        // The window gets a bare pointer while this function keeps the ownership, so the client
        // has to live until SetClient(nullptr) below.
        auto client = std::make_unique<THiscoreClient>(kHiscoreGameName, "key", "1.0", (folder.string() + "/").c_str());
        window->SetClient(client.get());
        mStage.Press(window, "view");
        // Each turn moves the stage clock by 16 ms and sleeps 5 real ms, because the answer comes
        // from outside the stage clock. After 3000 turns the picture is taken in whatever state
        // the window is.
        for (int i = 0; i < kMaxWaitFrames && window->GetState() != HiscoreWindow::kError; ++i) {
            mStage.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(kRequestPollMs));
        }
        Settle("highscores-online-error");
        // Detached before the client is destroyed at the end of this function.
        window->SetClient(nullptr);
        // With an error code, remove_all reports a failure here instead of throwing, and the run
        // goes on.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Clicks the picker's first offer and waits for its "continue".
    void ChooseFirstOffer(const std::string& name)
    {
        auto* picker = dynamic_cast<UpgradePicker*>(mStage.Find("upgradepicker"));
        if (picker == nullptr || !picker->HasOfferImage(0))
            return;
        // The offer's place is relative to the picker, while mouse events take screen points.
        const TIntPoint at = picker->LocalToScreen(TIntPoint{UpgradePicker::kFirstOfferX, UpgradePicker::kOfferY});
        for (int type : {kEventMouseMove, kEventMouseDown, kEventMouseUp})
            mStage.Mouse(type, at.x, at.y);
        mStage.Frames(kChoiceFrames);
        Take(name);
    }

    // The level screen of the current mode with its intro taken (when named) and closed, playing.
    GameWindow* OpenLevel(const char* introName)
    {
        GameWindow* game = mStage.OpenLevel();
        if (game == nullptr)
            return nullptr;
        // The picture has to come before PlayLevel, which pops the intro.
        if (introName != nullptr)
            Settle(introName);
        mStage.PlayLevel(game);
        return game;
    }

    // Every step that shows its box, the first group carried to its table by the mouse as the
    // steps ask, the later steps passed by their events.
    void Tutorial(GameWindow* game)
    {
        TRestaurant& restaurant = *game->GetRestaurant();
        TTutorial& tutorial = restaurant.GetTutorial();
        // The first step is waited out by playing; the loop below then handles the steps from
        // there on.
        for (int i = 0; i < kMaxWaitFrames && tutorial.IsActive() && tutorial.GetCurrentStep() == 0; ++i)
            mStage.Ticks(1);
        while (tutorial.IsActive()) {
            const int index = tutorial.GetCurrentStep();
            const TTutorialStep& step = tutorial.GetStep(index);
            // Step 7 becomes "tutorial-step07"; the 13 letters and the longest int fit in the 32
            // bytes.
            char name[32];
            std::snprintf(name, sizeof name, "tutorial-step%02d", index);
            // A negative boxX marks a step without a box, so it gets no picture.
            if (step.boxX >= 0.0f)
                Take(name);
            // Presses on the group's first customer and pulls it 30 pixels right and up. The
            // button stays down, so the group is still in hand when the seating step comes.
            if (step.kind == kTutorialPickUpGroup && !restaurant.GetGroups().empty()) {
                const TIntPoint at = Middle(restaurant.GetGroups().front()->GetCustomers().front()->GetRect());
                mStage.Mouse(kEventMouseMove, at.x, at.y);
                mStage.Mouse(kEventMouseDown, at.x, at.y);
                mStage.Mouse(kEventMouseMove, at.x + 30, at.y - 30);
            } else if (step.kind == kTutorialSeatGroup && restaurant.GetHold().group != nullptr) {
                // A negative key names no table, so table 0 is used.
                const TIntPoint at = Middle(TableAt(restaurant, step.key < 0 ? 0 : step.key).GetDropRect());
                mStage.Mouse(kEventMouseMove, at.x, at.y);
                mStage.Mouse(kEventMouseUp, at.x, at.y);
            }
            // Sends the step's own event only if the mouse has not already moved the tutorial on;
            // otherwise the following step would be passed without its picture.
            if (tutorial.IsActive() && tutorial.GetCurrentStep() == index) {
                // A timed step is passed by one update half a second longer than its time.
                if (step.kind == kTutorialTimed)
                    tutorial.Update(kTutorialTimedSeconds + 0.5f);
                else
                    tutorial.OnEvent(step.kind, step.key == kTutorialAnyKey ? 1 : step.key);
            }
            mStage.Ticks(1);
        }
    }

    void EndLevel(GameWindow* game, bool reachGoal, const char* name)
    {
        TRestaurant& restaurant = *game->GetRestaurant();
        // A won level reaches the expert goal, so that its panel shows the stamp too.
        if (reachGoal)
            restaurant.GetScoreKeeper().AddPoints(restaurant.GetLevel().GetExpertGoal(), 0.0f, 0.0f);
        // The points must be in before this call, so that the level ends with them counted.
        game->LevelComplete();
        AwaitPanel(name);
    }

    // Plays the level-over panel to its buttons.
    void AwaitPanel(const char* name)
    {
        // The same panel name serves the won, lost and endless endings. Ticks play it without
        // drawing until its state reaches kFinished; with no panel found, only the settling and
        // the picture remain.
        auto* panel = dynamic_cast<LevelOver*>(mStage.Find("leveloverwin"));
        for (int i = 0; panel != nullptr && i < kMaxWaitFrames && panel->GetState() < LevelOver::kFinished; ++i)
            mStage.Ticks(1);
        Settle(name);
    }

    // Falls back to the first table when no number matches, so the restaurant must have at least
    // one.
    static const TTable& TableAt(const TRestaurant& restaurant, int number)
    {
        for (const auto& table : restaurant.GetTables())
            if (table->GetNumber() == number)
                return *table;
        return *restaurant.GetTables().front();
    }

    TShotStage& mStage;
    std::vector<TShotReport> mReports;
};

}  // namespace

std::vector<TShotReport> TakeAllShots(TShotStage& stage)
{
    TShots shots(stage);
    shots.Menus();
    shots.CareerLevel();
    shots.EndlessLevel();
    return shots.Reports();
}
