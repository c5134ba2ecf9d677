// A level-like crowd: kPlayers animation players of an 8-frame 64 x 96 walk (one frame every
// 16 ms) plus a one-child sparkle each, stepped by the task list and drawn every frame on an
// 800 x 600 software display. Prints ms per frame for the task pass and for the drawing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "animation.h"
#include "animation/animfixtures.h"
#include "task.h"

namespace {

constexpr int kPlayers = 100;
constexpr int kFrameMs = 16;
constexpr int kDefaultFrames = 300;
constexpr int kCellW = 64, kCellH = 96, kCells = 8;

// A clock that moves only where main adds to it. Now hands it to the platform code, so every frame
// covers the same 16 ms of animation however long the machine takes to step and draw it.
int32_t gNow = 1000;
int32_t Now()
{
    return gNow;
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void WriteFiles(const fixtures::TAnimationFiles& files)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kCellW) * kCells * kCellH);
    // The strip is 512 x 96 with the eight cells side by side. In each cell columns 9 to 55 are
    // opaque and the rest have alpha 0x40, so drawing meets both solid and blended pixels.
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW * kCells; ++x)
            pixels[static_cast<size_t>(y) * kCellW * kCells + x] =
                ((x % kCellW) > 8 && (x % kCellW) < 56 ? 0xFF000000u : 0x40000000u) | static_cast<uint32_t>(x << 8) | 0x30u;
    files.Write("walk.png", fixtures::RgbaPng(kCellW * kCells, kCellH, pixels));
    std::vector<fixtures::TFrameSpec> frames;
    for (int i = 0; i < kCells; ++i)
        frames.push_back({i * kCellW, 0, kCellW, kCellH, i == 0 ? kCellW / 2 : -1, kCellH});
    // The sparkle shares the walk's picture and uses its first two cells. The walk's script spawns
    // it by file name, so both files have to be in the folder before a player loads the walk.
    files.WriteSimple("sparkle.xml", "walk.png", {frames[0], frames[1]},
                      "function DoAnim() delay(48); while true do frames{1,2} end end");
    files.WriteSimple("walk.xml", "walk.png", frames,
                      "function DoAnim() spawn{'sparkle.xml', y = -100}; delay(16); "
                      "while true do frames{1,2,3,4,5,6,7,8} end end");
}

} // namespace

int main(int argc, char** argv)
{
    const int frameCount = argc > 1 ? std::atoi(argv[1]) : kDefaultFrames;
    fixtures::TAnimationFiles files;
    fixtures::TDisplayFixture display;
    display.env.folder = files.Path();
    WriteFiles(files);
    SetPlatformTimeSource(&Now);
    TTaskList tasks;
    // The task list and the clock are set before the first player exists, as the players are
    // stepped through the one and timed by the other.
    SetAnimationTaskList(&tasks);

    std::vector<std::unique_ptr<TAnimationPlayer>> players;
    for (int i = 0; i < kPlayers; ++i) {
        auto player = std::make_unique<TAnimationPlayer>();
        if (!player->Load("walk.xml", "", "")) {
            std::fprintf(stderr, "anim_bench: the walk animation did not load\n");
            return 1;
        }
        player->Play("DoAnim", false);
        players.push_back(std::move(player));
        gNow += 1;  // spread the schedules a little, as a level's arrivals do
    }

    std::chrono::steady_clock::duration stepping{}, drawing{};
    for (int f = 0; f < frameCount; ++f) {
        gNow += kFrameMs;
        const auto t0 = std::chrono::steady_clock::now();
        tasks.RunTasks(0);
        const auto t1 = std::chrono::steady_clock::now();
        display.handler.BeginDraw(false);
        display.handler.Begin2d();
        // Ten players to a row: player 0 is drawn at (40, 150) and player 99 at (715, 555).
        for (int i = 0; i < kPlayers; ++i)
            players[static_cast<size_t>(i)]->Draw(static_cast<float>(40 + (i % 10) * 75),
                                                   static_cast<float>(150 + (i / 10) * 45), 1.0f, 1.0f, 0.0f, 0);
        display.handler.End2d();
        display.handler.EndDraw(true);
        drawing += std::chrono::steady_clock::now() - t1;
        // t1 both ends the task pass and starts the drawing, so nothing between the two goes
        // uncounted. The drawing time includes beginning and ending the frame.
        stepping += t1 - t0;
    }
    // The players go first, while the task list and the clock they were started with are still in
    // place.
    players.clear();
    SetAnimationTaskList(nullptr);
    SetPlatformTimeSource(nullptr);
    std::printf("anim_bench: %d players with a child each, %d frames\n", kPlayers, frameCount);
    std::printf("  task pass  %.3f ms per frame\n", Ms(stepping) / frameCount);
    std::printf("  drawing    %.3f ms per frame\n", Ms(drawing) / frameCount);
    return 0;
}
