// levelscreen_bench [frames] [plain|whole]: the level screen as the game draws it, on the software device and
// the null presenter over the shipped run-time tree: the tutorial level, and an endless shift
// with a full floor (eight groups waiting, every table taken, plates, the HUD and pop-ups).
// Prints the CPU time of a frame (median and 95th percentile) as a whole and per layer, and of
// the tick. Every frame is drawn a second time the plain way (every layer drawn straight: no
// composed look, no fast spans, no recorded text, no frame drawn only where it differs from the
// last) and must give the same picture, pixel by pixel; the program fails when one does not.
// The optimised frames follow one another on the back buffer as in the game (it is put back
// after the plain redraw), so each draws only what changed. With "plain" every frame is drawn
// the plain way (the figures of drawing without the fast paths); with "whole" every frame is
// drawn whole with the other fast paths (the figures without drawing only what changed).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "modalwindow.h"
#include "platform.h"
#include "shotstage.h"
#include "sys/backends.h"
#include "sys/softdevice.h"
#include "text.h"
#include "textline.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/gamewindow.h"
#include "sim/customergroup.h"
#include "sim/gamedraw.h"
#include "sim/restaurant.h"
#include "sim/scorekeeper.h"
#include "sim/tutorial.h"
#include "sim/upgradesequence.h"

#ifndef QF_RUNTIME_DIR
#error "QF_RUNTIME_DIR names the run-time tree"
#endif

namespace {

constexpr int kDefaultFrames = 400;
constexpr int kMaxWaitTicks = 3000;      // 48 s of game time: longer means the level is stuck
constexpr int kArrivalTicks = 300;       // the first groups come in before the floor is filled
constexpr int kQueuedGroups = 8;         // the queue shows (and ticks) the first eight groups
constexpr int kRefillFrames = 60;        // the floor is filled again once a second of game time
constexpr int kPopupFrames = 20;         // a pop-up rises every third of a second
constexpr int kPopupPoints = 25;
constexpr int kTolerance = 0;            // no layer changes its filtering order: equal pixels
constexpr double kTutorialTargetMs = 1.0;
constexpr double kEndlessTargetMs = 1.5;

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Milliseconds of CPU that fn takes.
double Timed(const std::function<void()>& fn)
{
    const double start = CpuMs();
    fn();
    return CpuMs() - start;
}

struct TSeries {
    const char* name;
    std::vector<double> ms;

    double Percentile(double p) const
    {
        if (ms.empty())
            return 0.0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
    }
};

bool gPlainOnly = false;
bool gWholeFrames = false;

// Every fast path on, or every layer drawn the straightforward way.
void UsePlainDrawing(bool plain)
{
    plain = plain || gPlainOnly;
    sys::EnableVectorSpans(!plain);
    sys::EnableFrameDifferences(!plain && !gWholeFrames);
    TUpgradeSequence::EnableComposite(!plain);
    TTextLine::EnableRecording(!plain);
}

std::vector<uint32_t> Pixels(const sys::TSurface* frame)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; frame != nullptr && y < frame->Height(); ++y)
        for (int x = 0; x < frame->Width(); ++x)
            pixels.push_back(frame->GetPixel(x, y));
    return pixels;
}

// The largest difference of one colour channel between the pictures (256: not comparable).
int LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.empty() || a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
            largest = std::max(largest, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
    return largest;
}

// The text windows of the level's layout (the HUD's labels and counters).
void CollectTexts(TWindow* window, std::vector<TText*>& out)
{
    for (TWindow* child : window->GetChildren()) {
        if (child->IsKindOf(TText::ClassId()) && child->IsVisible())
            out.push_back(static_cast<TText*>(child));
        CollectTexts(child, out);
    }
}

int WaitingGroups(const TRestaurant& restaurant)
{
    int waiting = 0;
    for (const auto& group : restaurant.GetGroups())
        waiting += group->IsAtTable() ? 0 : 1;
    return waiting;
}

// Every free table taken and eight groups waiting behind them.
void FillFloor(TShotStage& stage, TRestaurant& restaurant)
{
    stage.SeatWaitingGroups(restaurant);
    TGroupType type;
    const int colours[kMaxGroupSize] = {0, 1, 2, 3};
    while (WaitingGroups(restaurant) < kQueuedGroups)
        restaurant.AddWaitingGroup(std::make_unique<TCustomerGroup>(kMaxGroupSize, colours, type));
    restaurant.LayoutQueue();
}

class TLevelBench {
public:
    TLevelBench(TShotStage& stage, GameWindow* game, bool fullFloor)
        : mStage(stage), mGame(game), mRestaurant(*game->GetRestaurant()), mFullFloor(fullFloor)
    {
    }

    // Ticks and draws the frames; false when an optimised frame differs from its plain redraw.
    bool Run(const char* name, int frames, double targetMs)
    {
        TWindow* level = mGame;
        while (level != nullptr && !level->IsModal())
            level = level->GetParent();
        for (int i = 0; i < frames; ++i) {
            if (mFullFloor && i % kRefillFrames == 0)
                FillFloor(mStage, mRestaurant);
            if (i % kPopupFrames == 0)
                mRestaurant.GetScoreKeeper().AddPoints(kPopupPoints, 200.0f + static_cast<float>(i % 400), 300.0f);
            mTick.ms.push_back(Timed([&] { mStage.Ticks(1); }));
            mFrame.ms.push_back(Timed([&] { mStage.DrawFrame(); }));
            CountChanges();
            const std::vector<uint32_t> drawn = Pixels(mStage.Presented());
            // The layers and the plain redraw draw straight onto a copy of the frame's picture.
            sys::TSurface& back = *mStage.BackBuffer();
            const uint64_t version = mStage.Device()->FrameVersion();
            sys::CopyRect(*mKept, 0, 0, back, nullptr);
            sys::EnableFrameDifferences(false);
            DrawLayers(level);
            UsePlainDrawing(true);
            mPlain.ms.push_back(Timed([&] { mStage.Render(); }));
            const std::vector<uint32_t> plain = Pixels(mStage.Presented());
            UsePlainDrawing(false);
            sys::CopyRect(back, 0, 0, *mKept, nullptr);
            mStage.Device()->KeepFrame(version);
            const int difference = LargestDifference(drawn, plain);
            mLargest = std::max(mLargest, difference);
            mMismatches += difference > kTolerance ? 1 : 0;
        }
        Report(name, frames, targetMs);
        return mMismatches == 0;
    }

private:
    // Notes whether the frame drew only where it differed from the last, and how much of it.
    void CountChanges()
    {
        std::vector<sys::TIntRect> changes;
        if (!mStage.Device()->GetFrameChanges(&changes))
            return;
        ++mDifferenceFrames;
        for (const sys::TIntRect& rect : changes)
            mChangedPixels += static_cast<double>(rect.Width()) * rect.Height();
    }

    // Each layer on its own, inside a frame of its own, drawn straight.
    void DrawLayers(TWindow* level)
    {
        TPlatform* platform = mStage.Platform();
        std::vector<TText*> texts;
        CollectTexts(level, texts);
        if (!platform->BeginDraw(false))
            return;
        mLook.ms.push_back(Timed([&] { mRestaurant.DrawLook(); }));
        mFloor.ms.push_back(Timed([&] { mRestaurant.DrawFloor(); }));
        mHud.ms.push_back(Timed([&] { mGame->DrawHud(); }));
        mTexts.ms.push_back(Timed([&] {
            for (TText* text : texts)
                text->Draw();
        }));
        mPresent.ms.push_back(Timed([&] { platform->EndDraw(true); }));
    }

    void Report(const char* name, int frames, double targetMs) const
    {
        std::printf("%s: %d frames, %zu tables, %d groups waiting, phase %d\n", name, frames,
                    mRestaurant.GetTables().size(), WaitingGroups(mRestaurant), mRestaurant.GetPhase().phase);
        for (const TSeries* series : {&mFrame, &mLook, &mFloor, &mHud, &mTexts, &mPresent, &mPlain, &mTick})
            std::printf("  %-22s median %7.3f ms   p95 %7.3f ms\n", series->name, series->Percentile(0.5),
                        series->Percentile(0.95));
        const double median = mFrame.Percentile(0.5);
        std::printf("  frame target %.1f ms: %s\n", targetMs, median <= targetMs ? "met" : "missed");
        std::printf("  pictures: %d of %d frames differ from the plain redraw (largest channel difference %d)\n",
                    mMismatches, frames, mLargest);
        const double screen = static_cast<double>(kScreenWidth) * kScreenHeight;
        std::printf("  %d of %d frames drawn only where they changed (%.1f %% of the screen on average)\n",
                    mDifferenceFrames, frames,
                    mDifferenceFrames > 0 ? 100.0 * mChangedPixels / (screen * mDifferenceFrames) : 0.0);
    }

    TShotStage& mStage;
    GameWindow* mGame;
    TRestaurant& mRestaurant;
    bool mFullFloor;
    TSeries mFrame{"frame (whole)", {}};
    TSeries mLook{"  look", {}};
    TSeries mFloor{"  floor", {}};
    TSeries mHud{"  hud and pop-ups", {}};
    TSeries mTexts{"  layout texts", {}};
    TSeries mPresent{"  end and present", {}};
    TSeries mPlain{"plain redraw", {}};
    TSeries mTick{"tick", {}};
    int mLargest = 0;
    int mMismatches = 0;
    int mDifferenceFrames = 0;
    double mChangedPixels = 0.0;
    sys::TSurfacePtr mKept = sys::TSurface::Create(kScreenWidth, kScreenHeight, sys::TPixelFormat::kXrgb8888, 0);
};

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
    gPlainOnly = argc > 2 && std::string(argv[2]) == "plain";
    gWholeFrames = argc > 2 && std::string(argv[2]) == "whole";
    UsePlainDrawing(false);
    setenv(sys::kBackendsVariable, sys::kMemoryBackends, 1);
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "levelscreen-bench";
    bool same = true;
    {
        TShotStage stage(QF_RUNTIME_DIR, scratch.string());

        TGameApp::Get()->SetCurrentGameMode(kGameModeCareer);
        GameWindow* game = stage.OpenLevel();
        if (game == nullptr)
            return 1;
        stage.PlayLevel(game);
        const TTutorial& tutorial = game->GetRestaurant()->GetTutorial();
        for (int i = 0; i < kMaxWaitTicks && tutorial.IsActive() && tutorial.GetCurrentStep() == 0; ++i)
            stage.Ticks(1);
        same = TLevelBench(stage, game, false).Run("tutorial level", frames, kTutorialTargetMs) && same;

        TGameApp::Get()->SetCurrentGameMode(kGameModeWebEndless);
        game = stage.OpenLevel();
        if (game == nullptr)
            return 1;
        stage.PlayLevel(game);
        stage.Ticks(kArrivalTicks);
        same = TLevelBench(stage, game, true).Run("endless shift, full floor", frames, kEndlessTargetMs) && same;
        stage.CloseAll();
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return same ? 0 : 1;
}
