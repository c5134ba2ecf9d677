/*
 * Plays the game unattended: each turn moves a simulated clock on, looks at the windows and the
 * restaurant floor, and issues at most one press, click or drag. Turn is the entry point; it sets
 * up a run when the platform changes, lets an unfinished gesture go on before anything else is
 * looked at, then has Track count time and print results before Act chooses. The current goal
 * links them: Track marks it finished, and Act then takes the next goal at the main menu or closes
 * the window. A failure is sticky and ends both the turns and the runs.
 */
#include "autoplayer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "debug.h"
#include "modalwindow.h"
#include "platform.h"
#include "sys/fakewindow.h"
#include "sys/random.h"
#include "sys/window.h"
#include "windowmanager.h"

#include "screens/fullscreenwindow.h"
#include "screens/gamewindow.h"
#include "sim/restaurant.h"

#include "playclock.h"

namespace {

constexpr double kLogCheckSeconds = 1.0;  // the log is read this often (game time)
// Matched as plain substrings anywhere in a log line; the first hit ends the whole session.
constexpr const char* kFailureMarks[] = {"Lua error", "lua_resume error", "ASSERT("};

// Null when nothing has that name or when the window found is of another kind; the kind check is
// what makes the cast valid.
GameWindow* FindGameWindow(TWindow* under)
{
    TWindow* window = under != nullptr ? under->FindChild("gamewindow", kAnyDepth) : nullptr;
    return window != nullptr && window->IsKindOf(GameWindow::ClassId()) ? static_cast<GameWindow*>(window) : nullptr;
}

// Resident memory in kB from /proc, 0 when it cannot be read.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        // The file is read word by word, so the number is the word right after this label.
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

}  // namespace

TAutoPlayer::TAutoPlayer(const TAutoplayOptions& options) : mOptions(options)
{
    mRealStart = std::chrono::steady_clock::now();
    // The first goal is set here, so StartRun can count on at least one game having been started.
    NextGoal();
}

bool TAutoPlayer::BeginAnotherRun()
{
    if (mFailed || mDone)
        return false;
    // Closing is legitimate only after FinishGame, so a window that goes while a goal is open
    // counts as a failure.
    if (!mGoal.finished) {
        Fail("the game ended while a game was under way");
        return false;
    }
    return NextGoal();
}

double TAutoPlayer::Now() const
{
    return static_cast<double>(playclock::Elapsed()) / 1000.0;
}

bool TAutoPlayer::NextGoal()
{
    const bool minutes = mOptions.mode == kAutoplayMinutes;
    // Outside the minutes mode the plan is a single game. The old goal is left as it was, still
    // finished.
    if (!minutes && mGamesStarted > 0)
        return false;
    mGoal = TGameGoal();
    if (minutes) {
        // Career and endless in turn, the endless shifts through the three difficulties.
        mGoal.career = mGamesStarted % 2 == 0;
        mGoal.restaurant = 1;
        // Games 0, 2 and 4 are career; games 1, 3 and 5 are endless with difficulty 0, 1 and 2,
        // and game 7 is back at 0.
        mGoal.difficulty = (mGamesStarted / 2) % 3;
    } else {
        mGoal.career = mOptions.mode == kAutoplayCareer;
        mGoal.restaurant = mGoal.career ? mOptions.restaurant : 1;
        mGoal.difficulty = mOptions.difficulty;
    }
    // Each game has its own seed, the base plus its index, so a game draws the same start whatever
    // the games before it consumed.
    sys::SeedRandom(mOptions.seed + static_cast<uint32_t>(mGamesStarted));
    ++mGamesStarted;
    return true;
}

void TAutoPlayer::StartRun(TPlatform* platform)
{
    mPlatform = platform;
    // The cast is unchecked: the fake window system must be the installed one before the first
    // turn.
    auto* windows = static_cast<sys::TFakeWindowSystem*>(sys::GetWindowSystem());
    mInput = std::make_unique<TGameInput>(*windows, platform->GetWindow());
    // The window system outlives a run: the quit that ended the last one must not end this one.
    std::vector<sys::TMessage> waiting;
    sys::TMessage message;
    // The queue is emptied first and refilled after, since putting messages back inside this loop
    // would hand them to it again.
    while (windows->PeekMessage(&message, true)) {
        if (message.message != sys::kWmQuit)
            waiting.push_back(message);
    }
    for (const sys::TMessage& kept : waiting)
        windows->InjectMessage(kept);
    mLogPath = GetLogPath().CStr();
    mLogOffset = 0;
    // Forces the strategy to reset on the first playable turn, even if the new restaurant happens
    // to have the address of the last one.
    mFloor = nullptr;
    mClosing = false;
    mPacing.Forget();
    // The run starts with the seed of its game, whatever the start-up drew.
    sys::SeedRandom(mOptions.seed + static_cast<uint32_t>(mGamesStarted - 1));
}

// Returns false in every case, so a caller can report and stop in one statement.
bool TAutoPlayer::Fail(const std::string& reason)
{
    std::fprintf(stderr, "autoplay: %s\n", reason.c_str());
    mFailed = true;
    return false;
}

bool TAutoPlayer::CheckLog()
{
    std::ifstream log(mLogPath, std::ios::binary);
    // A log that cannot be opened is no failure; the next check tries again.
    if (!log)
        return true;
    log.seekg(mLogOffset);
    std::string line;
    while (std::getline(log, line)) {
        if (log.eof())
            break;  // a line still being written is read next time
        // The line break that getline drops is counted too: "abc" moves the offset by 4. Binary
        // mode keeps this a true byte count, so the next check resumes at the start of a line.
        mLogOffset += static_cast<long>(line.size()) + 1;
        for (const char* mark : kFailureMarks) {
            if (line.find(mark) != std::string::npos)
                return Fail("the log names a failure: " + line);
        }
    }
    return true;
}

void TAutoPlayer::ReportMemory(bool last)
{
    if (!mOptions.memory)
        return;
    // Sampled about once a second of real time; a minute reports its highest sample, which
    // does not depend on the screen that happens to show at its end.
    const auto nowReal = std::chrono::steady_clock::now();
    if (!last && nowReal - mLastSample < std::chrono::seconds(1))
        return;
    mLastSample = nowReal;
    mMinutePeak = std::max(mMinutePeak, ResidentKb());
    const double real = std::chrono::duration<double>(nowReal - mRealStart).count();
    const int minute = static_cast<int>(real / 60.0);
    // Minute 1 is printed by the first sample at or after 60 s, and that sample still counts
    // towards its peak. Later samples with the same minute number only raise the next peak.
    if (minute <= mMinutesReported)
        return;
    mMinutesReported = minute;
    std::fprintf(stderr, "autoplay: minute %d resident %ld kB\n", minute, mMinutePeak);
    mMinutePeak = 0;
}

void TAutoPlayer::FinishGame()
{
    mGoal.finished = true;
}

void TAutoPlayer::Track(TRestaurant* restaurant, TWindow* top, bool floorOnTop, double dt)
{
    if (restaurant == nullptr)
        return;
    const TPhaseState& phase = restaurant->GetPhase();
    // Time counts only while the level really runs: not under a dialog, in another phase or with
    // the level clock stopped.
    if (phase.phase == kPhasePlaying && floorOnTop && !restaurant->GetClock().IsStopped()) {
        if (mLevelOver) {
            // A new level, or the same one again: its time starts (a shift's runs on).
            mLevelOver = false;
            if (!restaurant->IsEndless())
                mPlayed = 0;
        }
        mPlayed += dt;
    }
    // The finished flag keeps this from printing again on later turns, while Act is still getting
    // the window closed.
    if (restaurant->IsEndless() && !mGoal.finished && mPlayed >= kMaxShiftSeconds) {
        TEndlessResult result;
        result.difficulty = DifficultyName(mGoal.difficulty);
        result.score = restaurant->GetTotalScore();
        result.served = restaurant->GetScoreKeeper().GetServed();
        result.lost = restaurant->GetScoreKeeper().GetLost();
        result.seconds = mPlayed;
        std::printf("%s\n", EndlessLine(result).c_str());
        std::fflush(stdout);
        FinishGame();
        return;
    }
    // The level-over panel stays up for many turns; mLevelOver lets it yield one result, until
    // play resumes and clears it.
    if (mLevelOver || top == nullptr || top->FindChild("leveloverwin", kAnyDepth) == nullptr)
        return;
    mLevelOver = true;
    const TLevel& level = restaurant->GetLevel();
    const TScoreKeeper& score = restaurant->GetScoreKeeper();
    if (restaurant->IsEndless()) {
        TEndlessResult result;
        result.difficulty = DifficultyName(mGoal.difficulty);
        result.score = restaurant->GetTotalScore();
        result.served = score.GetServed();
        result.lost = score.GetLost();
        result.seconds = mPlayed;
        std::printf("%s\n", EndlessLine(result).c_str());
        FinishGame();
    } else {
        TCareerLevelResult result;
        result.restaurant = mGoal.restaurant;
        result.level = level.GetMinorLevel() + 1;
        result.score = restaurant->GetLevelScore();
        result.goal = level.GetGoal();
        result.expert = level.GetExpertGoal();
        // Reaching the goal exactly wins: 500 points against a goal of 500 is a win.
        result.won = result.score >= result.goal;
        result.served = score.GetServed();
        result.lost = score.GetLost();
        result.seconds = mPlayed;
        std::printf("%s\n", CareerLine(result).c_str());
        // A career goes on after a win before the last level, and after a loss while stars remain.
        if ((result.won && level.IsLastLevel()) || (!result.won && restaurant->GetStars() <= 0))
            FinishGame();
    }
    std::fflush(stdout);
}

void TAutoPlayer::Act(TRestaurant* restaurant, TWindow* top, bool floorOnTop)
{
    const double now = Now();
    if (mClosing)
        return;  // the window goes: nothing more to do in this run
    // A game played out: the next one starts from the main menu, or the program is left.
    if (mGoal.finished && top != nullptr && top->FindChild("mainmenu", kAnyDepth) != nullptr)
        NextGoal();
    std::vector<uint64_t> keys;
    TScreenPress press;
    const bool pressing = ChooseScreenPress(top, mGoal, &press);
    if (pressing)
        keys.push_back(press.key);
    std::vector<TFloorAction> actions;
    // While a group is held, no new floor action is chosen.
    const bool playing = floorOnTop && restaurant != nullptr && restaurant->GetPhase().phase == kPhasePlaying &&
                         restaurant->GetHold().group == nullptr;
    if (playing && !mGoal.finished) {
        // A rebuilt floor (a level start, a new table) has new click points.
        if (mFloor != restaurant || mFloorLevel != restaurant->GetLevel().GetMinorLevel() ||
            mFloorTables != restaurant->GetTables().size()) {
            mStrategy.Reset();
            mFloor = restaurant;
            mFloorLevel = restaurant->GetLevel().GetMinorLevel();
            mFloorTables = restaurant->GetTables().size();
        }
        actions = mStrategy.Choose(*restaurant);
        for (const TFloorAction& action : actions)
            keys.push_back(action.key);
    }
    // The keys are handed over even on turns when no action is allowed, so the pacing knows what
    // was in view before HasReacted is asked about it.
    mPacing.See(now, keys);
    if (!mPacing.CanAct(now))
        return;
    if (floorOnTop && mGoal.finished && restaurant != nullptr && restaurant->GetPhase().phase == kPhasePlaying) {
        mInput->Close();  // a shift that ran its full time
        mClosing = true;
        mPacing.Acted(now);
        return;
    }
    // A screen press goes before floor actions, but one not yet reacted to doesn't block them.
    if (pressing && mPacing.HasReacted(now, press.key)) {
        if (mOptions.trace)
            TracePress(top, press);
        if (press.close) {
            mInput->Close();
            mClosing = true;
        } else {
            mInput->Click(press.point);
        }
        mPacing.Acted(now);
        return;
    }
    // The strategy's order is the priority: the first action already reacted to is carried out and
    // the rest are chosen afresh next turn.
    for (const TFloorAction& action : actions) {
        if (!mPacing.HasReacted(now, action.key))
            continue;
        if (mOptions.trace)
            TraceFloor(*restaurant, action);
        if (action.kind == kFloorDrag)
            mInput->Drag(action.from, action.to);
        else
            mInput->Click(action.from);
        mPacing.Acted(now);
        return;
    }
}

void TAutoPlayer::TickUnseen(TPlatform* platform)
{
    TWindowManager* manager = platform->GetWindowManager();
    // Starts at 1 because Turn advances the last tick itself: 7 unseen ticks of 16 ms and that one
    // make 128 ms of game time.
    for (int i = 1; i < kTicksPerFrame; ++i) {
        playclock::Advance(kFrameMs);
        platform->RunTasks(0);
        // Asked anew on each tick, because the tasks just run may have opened or closed a dialog.
        if (TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr)
            top->RunTasks(0);
    }
}

void TAutoPlayer::TracePress(TWindow* top, const TScreenPress& press) const
{
    // The window the press lands on, as the window manager finds it.
    TWindow* hit = top;
    TIntPoint local = top->ScreenToLocal(press.point);
    // ChildAt answering the window itself ends the descent. Each step makes the point relative to
    // the child: 120,80 in a child at 100,50 becomes 20,30.
    for (TWindow* child = hit->ChildAt(local); child != hit; child = hit->ChildAt(local)) {
        local = {local.x - child->GetRect().left, local.y - child->GetRect().top};
        hit = child;
    }
    std::fprintf(stderr, "autoplay: %.2f press %d,%d%s on %s\n", Now(), press.point.x, press.point.y,
                 press.close ? " close" : "", hit->GetName().CStr());
}

void TAutoPlayer::TraceFloor(const TRestaurant& restaurant, const TFloorAction& action) const
{
    // A waiting group of 2 with 5 hearts reads "2:5h"; dirty table 3 with 4 seats and no group
    // reads "3/4:d-1".
    std::fprintf(stderr, "autoplay: %.2f %s %d,%d", Now(), action.kind == kFloorDrag ? "drag" : "click", action.from.x,
                 action.from.y);
    if (action.kind == kFloorDrag)
        std::fprintf(stderr, " to %d,%d", action.to.x, action.to.y);
    std::fprintf(stderr, " | queue");
    for (const auto& group : restaurant.GetGroups())
        std::fprintf(stderr, " %d:%dh", group->GetCustomerCount(), group->GetHearts());
    std::fprintf(stderr, " | tables");
    for (const auto& table : restaurant.GetTables()) {
        const TCustomerGroup* group = table->GetGroup();
        std::fprintf(stderr, " %d/%d:%s%d", table->GetNumber(), table->GetSeatCount(), table->IsDirty() ? "d" : "",
                     group != nullptr ? group->GetState() : -1);
    }
    const TWaitress& waitress = restaurant.GetWaitress();
    std::fprintf(stderr, " | hands %d %d queued %zu\n", waitress.GetHand(0).kind, waitress.GetHand(1).kind,
                 waitress.GetQueue().size());
}

bool TAutoPlayer::Turn(TPlatform* platform)
{
    if (mFailed || mDone)
        return false;
    if (platform != mPlatform)
        StartRun(platform);
    // During a gesture only one tick passes per turn, so its steps are 16 ms apart in game time.
    if (!mInput->IsBusy())
        TickUnseen(platform);
    playclock::Advance(kFrameMs);
    if (mOptions.mode == kAutoplayMinutes) {
        // The budget is real time, not game time: 2 minutes end the session at 120 s on the steady
        // clock.
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - mRealStart).count();
        if (real >= mOptions.minutes * 60.0) {
            ReportMemory(true);  // the last minute's figure too
            mDone = true;
            return false;
        }
    }
    ReportMemory(false);
    const double now = Now();
    if (now - mLogChecked >= kLogCheckSeconds) {
        mLogChecked = now;
        if (!CheckLog())
            return false;
    }
    // Nothing below runs until the gesture is complete, so no choice is made halfway through a
    // drag.
    if (mInput->Step())
        return true;

    TWindowManager* manager = platform->GetWindowManager();
    TWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    GameWindow* game = manager != nullptr ? FindGameWindow(manager->GetRoot()) : nullptr;
    TRestaurant* restaurant = game != nullptr ? game->GetRestaurant() : nullptr;
    const bool floorOnTop = game != nullptr && top != nullptr && FindGameWindow(top) == game;
    // The time step runs from the last look, not the last turn, so the turns a gesture took are
    // included.
    Track(restaurant, top, floorOnTop, now - mPreviousNow);
    mPreviousNow = now;
    // Mixing in the top window's address makes a dialog opening or closing count as progress even
    // when the floor is unchanged.
    mStall.Observe(now, restaurant != nullptr ? FloorSignature(*restaurant) ^ reinterpret_cast<uintptr_t>(top)
                                              : reinterpret_cast<uintptr_t>(top));
    if (mStall.IsStalled(now))
        return Fail("stall: nothing changed on the floor or the screen for 60 s of game time");
    Act(restaurant, top, floorOnTop);
    return true;
}
