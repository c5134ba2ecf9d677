// The animation player and its script library: frame timing on the task list, fading,
// children, halting, layers, clocks and scripts that end themselves.
#include "animation.h"

#include <gtest/gtest.h>

#include "animfixtures.h"
#include "task.h"

namespace {

using fixtures::TAnimationFiles;
using fixtures::TFrameSpec;

// Fake platform time in milliseconds. It moves only when a test changes it, so the tests check
// exact due times without sleeping.
int32_t gNow = 0;
int32_t Now()
{
    return gNow;
}

struct AnimationPlayerTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    TAnimationFiles files;
    TTaskList tasks;

    // The animation files, the clock and the task list must all be in place before a test calls
    // Start, because Play already runs the script and schedules its first wait. Time restarts at
    // 1000 for each test, so no test depends on how far an earlier one advanced.
    void SetUp() override
    {
        display.env.folder = files.Path();
        files.WriteStrip("strip.png");
        gNow = 1000;
        SetPlatformTimeSource(&Now);
        SetAnimationTaskList(&tasks);
    }
    // Both globals point at things that belong to the test, and tasks dies with the fixture, so
    // they are cleared here. Players local to a test body are destroyed before TearDown runs,
    // while the task list is still set.
    void TearDown() override
    {
        SetAnimationTaskList(nullptr);
        SetPlatformTimeSource(nullptr);
    }
    // Moves time on and runs one pass of the task list.
    void Advance(int ms)
    {
        gNow += ms;
        // A single pass, however large ms is. A script that is several frames late therefore does
        // not catch up in one Advance; see StallCatchesUpOneFramePerPass.
        tasks.RunTasks(0);
    }
    // A player that loaded and started the animation.
    std::unique_ptr<TAnimationPlayer> Start(const std::string& file, TClock* clock = nullptr)
    {
        // The script runs inside Play up to its first wait, so the first frame, spawned children
        // and log lines can be checked as soon as this returns. The clock has to be set before
        // Play so that the first wait is measured on it. The load check is an EXPECT because
        // gtest's ASSERT macros need a function returning void.
        auto player = std::make_unique<TAnimationPlayer>();
        EXPECT_TRUE(player->Load(file.c_str(), "", ""));
        if (clock)
            player->SetClock(clock);
        player->Play("DoAnim", false);
        return player;
    }
    // The back buffer after drawing the player alone at (x, y).
    void DrawAlone(TAnimationPlayer& player, float x, float y)
    {
        ASSERT_TRUE(display.handler.BeginDraw(false));
        display.handler.Begin2d();
        // Black counts as "nothing drawn" for At and DrawnBox, and no strip texel is black.
        // Filling first also removes what an earlier DrawAlone left behind.
        display.handler.FillRect(0, 0, 800, 600, TColor{0, 0, 0, 1}, nullptr);
        player.Draw(x, y, 1.0f, 1.0f, 0.0f, 0);
        display.handler.End2d();
        display.handler.EndDraw(true);
    }
    uint32_t At(int x, int y) { return display.Back().Row(y)[x] & 0x00FFFFFFu; }
    // Four 4 x 4 frames side by side along the strip, registration at the top-left.
    void WriteFour(const std::string& name, const std::string& script = "")
    {
        // Only the first frame names a registration point. The others leave regX at -1, so their
        // attributes are omitted and they take over 0, 0 from the frame before. Frame n, counted
        // from 0, shows Texel(4 * n, 0) at its top-left corner, which is how the tests tell frames
        // apart.
        files.WriteSimple(name, "strip.png", {{0, 0, 4, 4, 0, 0}, {4, 0, 4, 4}, {8, 0, 4, 4}, {12, 0, 4, 4}}, script);
    }
};

// Scripts count frames from 1 and GetCurrentFrame counts from 0. With the default delay of 60 ms,
// index 1 appears at 60 and index 2 at 120. The last frame is also given its full delay, so the
// script ends at 180, not at 120.
TEST_F(AnimationPlayerTest, DefaultScriptShowsEachFrameOnceAtItsDelay)
{
    files.WriteSimple("three.xml", "strip.png", {{0, 0, 4, 4}, {4, 0, 4, 4}, {8, 0, 4, 4}});
    auto player = Start("three.xml");
    EXPECT_EQ(player->GetFrameCount(), 3);
    EXPECT_EQ(player->GetCurrentFrame(), 0);
    EXPECT_TRUE(player->IsPlaying());
    Advance(59);
    EXPECT_EQ(player->GetCurrentFrame(), 0);
    Advance(1);
    EXPECT_EQ(player->GetCurrentFrame(), 1);
    Advance(60);
    EXPECT_EQ(player->GetCurrentFrame(), 2);
    Advance(60);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetCurrentFrame(), 2);  // the last frame stays
}

TEST_F(AnimationPlayerTest, TheLibraryIsPartOfTheProgram)
{
    // No library file is needed, and a damaged one where the assets tree held it is not read.
    files.Write("scripts/ganimationscript.luac", "not a chunk");
    WriteFour("two.xml", "function DoAnim() delay(10); frames{1,2} end");
    auto player = Start("two.xml");
    Advance(10);
    EXPECT_EQ(player->GetCurrentFrame(), 1);
}

// Each due time follows from the previous due time, not from the moment the script was resumed.
// Started at 1000 with a delay of 10, the steps are due at 1010, 1020, 1030 and 1040. At 1035
// three passes take one overdue step each, and a fourth finds 1040 still ahead, so the script
// keeps playing.
TEST_F(AnimationPlayerTest, StallCatchesUpOneFramePerPass)
{
    WriteFour("four.xml", "function DoAnim() delay(10); frames{1,2,3,4} end");
    auto player = Start("four.xml");
    Advance(35);
    EXPECT_EQ(player->GetCurrentFrame(), 1);
    tasks.RunTasks(0);
    EXPECT_EQ(player->GetCurrentFrame(), 2);
    tasks.RunTasks(0);
    EXPECT_EQ(player->GetCurrentFrame(), 3);
    tasks.RunTasks(0);  // the schedule has caught up with the clock
    EXPECT_EQ(player->GetCurrentFrame(), 3);
    EXPECT_TRUE(player->IsPlaying());
}

// Valid indices here are 0 to 3, plus -1 for hidden. The cases run in sequence on one player, so 4
// and -2 expect the 2 set by the first case: a refused value leaves the frame unchanged.
TEST_F(AnimationPlayerTest, SetCurrentFrameAcceptsOnlyFramesOrMinusOne)
{
    WriteFour("four.xml", "function DoAnim() end");
    auto player = Start("four.xml");
    struct Case {
        int frame;
        int expected;
    };
    for (const Case& c : {Case{2, 2}, Case{4, 2}, Case{-2, 2}, Case{-1, -1}, Case{3, 3}}) {
        player->SetCurrentFrame(c.frame);
        EXPECT_EQ(player->GetCurrentFrame(), c.expected) << c.frame;
    }
    player->SetCurrentFrame(-1);
    DrawAlone(*player, 100, 100);
    EXPECT_EQ(fixtures::DrawnBox(display.Back()).right, -1);  // hidden

    // A player whose Load failed stays usable: Play does nothing, and 0 and -1 are accepted as
    // frames although there is no texture.
    TAnimationPlayer empty;
    EXPECT_FALSE(empty.Load("absent.xml", "", ""));
    empty.Play("DoAnim", false);  // nothing to play
    EXPECT_FALSE(empty.IsPlaying());
    empty.SetCurrentFrame(0);
    EXPECT_EQ(empty.GetCurrentFrame(), 0);
    empty.SetCurrentFrame(-1);
    EXPECT_EQ(empty.GetCurrentFrame(), -1);
}

// White over black makes the red channel equal to the alpha. fadeout(4) takes a quarter off for
// each shown frame, the first included: 0.75 * 255 is about 191, then 128, 64 and 0. The fifth
// frame shows that alpha stays at 0 and does not go below it. The tolerance of 2 allows for
// rounding in the blend.
TEST_F(AnimationPlayerTest, FadeoutStepsTheAlphaOncePerShownFrame)
{
    files.Write("white.png", fixtures::RgbaPng(2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    files.WriteSimple("fade.xml", "white.png", {{0, 0, 2, 2, 0, 0}},
                      "function DoAnim() fadeout(4); frames{1,1,1,1,1} end");
    auto player = Start("fade.xml");
    for (int expected : {191, 128, 64, 0, 0}) {
        DrawAlone(*player, 100, 100);
        EXPECT_NEAR(static_cast<int>(At(101, 101) >> 16), expected, 2);
        Advance(16);
    }
    EXPECT_FALSE(player->IsPlaying());
}

// The parent hides its own frame, so whatever is drawn comes from the children, set apart by their
// x offsets. A child calling done() is removed from the picture. One whose function merely returns
// keeps its last frame on screen, yet isPlaying reports false for both. An id that was never
// handed out, such as 12345, also gives false instead of an error.
TEST_F(AnimationPlayerTest, ChildrenEndByDoneAndStayWhenTheyReturn)
{
    fixtures::TLogCapture log(files);
    WriteFour("quit.xml", "function DoAnim() frames{1}; done() end");
    WriteFour("stay.xml", "function DoAnim() frames{2} end");
    WriteFour("long.xml", "function DoAnim() frames{3,3,3,3,3,3,3,3} end");
    WriteFour("parent.xml", R"(function DoAnim()
        SetCurrentFrame(-1)
        q = spawn{'quit.xml', x = 100}
        s = spawn{'stay.xml', x = 200}
        l = spawn{'long.xml', x = 300}
        pause(50)
        DebugOut('children ' .. tostring(isPlaying(q)) .. ' ' .. tostring(isPlaying(s)) .. ' ' .. tostring(isPlaying(l)) .. ' ' .. tostring(isPlaying(12345)))
        pause(1000)
    end)");
    auto player = Start("parent.xml");
    DrawAlone(*player, 0, 0);
    EXPECT_EQ(At(100, 0), TAnimationFiles::Texel(0, 0));
    EXPECT_EQ(At(200, 0), TAnimationFiles::Texel(4, 0));
    Advance(16);
    DrawAlone(*player, 0, 0);
    EXPECT_EQ(At(100, 0), 0u);  // removed once done
    EXPECT_EQ(At(200, 0), TAnimationFiles::Texel(4, 0));
    EXPECT_EQ(At(300, 0), TAnimationFiles::Texel(8, 0));
    // 16 + 34 reaches the parent's pause(50). The long child has eight frames to show and is still
    // running then, hence the single true.
    Advance(34);
    EXPECT_TRUE(log.Contains("Lua: children false false true false")) << log.Text();
    EXPECT_FALSE(log.HasScriptErrors()) << log.Text();
    player->Reset();
    DrawAlone(*player, 0, 0);
    EXPECT_EQ(fixtures::DrawnBox(display.Back()).right, -1);
    EXPECT_FALSE(player->IsPlaying());
}

// Without halt() the pass at 200 ms would move the child on to its second frame, Texel(4, 0). The
// first frame's texel shows that halting the parent also stops the child's script, while both
// still count as playing.
TEST_F(AnimationPlayerTest, HaltFreezesEveryDescendant)
{
    WriteFour("two.xml", "function DoAnim() frames{1,2} end");
    WriteFour("halter.xml", R"(function DoAnim() SetCurrentFrame(-1); spawn{'two.xml'}; halt() end)");
    auto player = Start("halter.xml");
    Advance(200);
    EXPECT_TRUE(player->IsPlaying());  // the child waits, never resumed
    DrawAlone(*player, 50, 50);
    EXPECT_EQ(At(50, 50), TAnimationFiles::Texel(0, 0));
}

// Setting layer 3 first makes slots 0 to 2 exist but stay empty. The later calls address an empty
// slot, a huge index and indices outside the range: these may log an assertion but must not raise
// a script error, and the script has to reach its end. Layer 3 was told to show frame 2, so
// Texel(4, 0) is expected.
TEST_F(AnimationPlayerTest, LayersGrowToTheIndexAndStayBounded)
{
    fixtures::TLogCapture log(files);
    WriteFour("layer.xml", "function DoAnim() end");
    WriteFour("base.xml", R"(function DoAnim()
        SetCurrentFrame(-1)
        layered()
        setLayer(3, 'layer.xml')
        lframe(3, 2)
        lframe(1, 1)
        setLayer(100000, 'layer.xml')
        lframe(50, 1)
        lalpha(-1, 0.5)
        clearLayer(70)
        reference('layer.xml')
    end)");
    auto player = Start("base.xml");
    DrawAlone(*player, 10, 10);
    EXPECT_EQ(fixtures::DrawnBox(display.Back()), (TRect{10, 10, 14, 14}));
    EXPECT_EQ(At(10, 10), TAnimationFiles::Texel(4, 0));
    EXPECT_TRUE(log.Contains("ASSERT(mData->LayerInfo()->mLayers[layer]) FAILED!!"));
    EXPECT_FALSE(log.HasScriptErrors()) << log.Text();
}

TEST_F(AnimationPlayerTest, ScriptFileSetsTheFolderOfLayers)
{
    // A script text naming a .lua file runs the file; its folder prefixes layer names.
    WriteFour("anims/layer.xml", "function DoAnim() end");
    // The layer's description looks for its image in its own folder, so the strip is needed there
    // too. No layer.xml exists in the root folder, so the layer can only load if the script's
    // folder is put before its name.
    files.WriteStrip("anims/strip.png");
    files.Write("anims/walk.lua", "function DoAnim() SetCurrentFrame(-1); layered(); setLayer(0, 'layer.xml'); lframe(0, 3) end");
    std::string path = files.Path() + "anims/walk.lua";
    for (char& c : path)
        c = c == '/' ? '\\' : c;  // backslashes are turned into slashes
    WriteFour("file.xml", path);
    fixtures::TLogCapture log(files);
    auto player = Start("file.xml");
    DrawAlone(*player, 20, 20);
    EXPECT_EQ(At(20, 20), TAnimationFiles::Texel(8, 0)) << log.Text();
}

// Time is measured on the player's own clock, so the 100 ms that pass while it is stopped do not
// count towards the delay of 16. After the restart the full 16 ms are still to go: nothing changes
// at 15, and the frame changes at 16.
TEST_F(AnimationPlayerTest, StoppedClockFreezesTheAnimation)
{
    WriteFour("two.xml", "function DoAnim() delay(16); frames{1,2} end");
    TClock clock;
    clock.Start();
    auto player = Start("two.xml", &clock);
    clock.Stop();
    Advance(100);
    EXPECT_EQ(player->GetCurrentFrame(), 0);
    clock.Start();
    Advance(15);
    EXPECT_EQ(player->GetCurrentFrame(), 0);
    Advance(1);
    EXPECT_EQ(player->GetCurrentFrame(), 1);
}

// SetCurrentFrame counts from 0 even in scripts, unlike frames{}, so the 1 here is the second
// frame. The '20' case is checked at 19 and again at 20 ms. The other two are checked after 1000
// ms: nil has moved on, while the call without an argument is still waiting.
TEST_F(AnimationPlayerTest, OneWaitArgumentIsADelayConvertedAsANumber)
{
    // A string of digits is that many milliseconds and nil is none; only no argument waits for good.
    struct TCase { const char* wait; int shownAt; };  // ms until the next frame shows, -1 never
    for (const TCase& c : {TCase{"'20'", 20}, TCase{"nil", 0}, TCase{"", -1}}) {
        WriteFour("wait.xml", std::string("function DoAnim() WaitLuaNextFrame(") + c.wait + ") SetCurrentFrame(1) end");
        auto player = Start("wait.xml");
        if (c.shownAt > 0) {
            Advance(c.shownAt - 1);
            EXPECT_EQ(player->GetCurrentFrame(), 0) << c.wait;
        }
        Advance(c.shownAt > 0 ? 1 : 1000);
        EXPECT_EQ(player->GetCurrentFrame(), c.shownAt >= 0 ? 1 : 0) << c.wait;
    }
}

// The first script calls done() inside Play, before it has ever waited; the second does so when
// resumed from the task list. In both cases the texture is dropped while the Lua function is still
// executing. SetCurrentFrame(1) then has no effect, so the frame stays 0. The last pass and the
// resets check that nothing left on the task list still refers to an ended player.
TEST_F(AnimationPlayerTest, ScriptThatEndsItselfTwiceRunsOnSafely)
{
    WriteFour("twice.xml", "function DoAnim() done(); done(); SetCurrentFrame(1); pause(5) end");
    WriteFour("later.xml", "function DoAnim() frames{1}; done(); done(); pause(5) end");
    auto first = Start("twice.xml");
    EXPECT_FALSE(first->GetTexture());
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(first->GetCurrentFrame(), 0);
    auto second = Start("later.xml");
    Advance(16);
    EXPECT_FALSE(second->GetTexture());
    EXPECT_FALSE(second->IsPlaying());
    Advance(16);
    first.reset();
    second.reset();
}

// DebugOut needs the result of spawn, so the messages appear deepest first, once the nesting has
// stopped. The starting player and kMaxChildDepth generations below it each log one line, which
// gives the limit plus one. The deepest of them gets 0 from spawn, and its script carries on.
TEST_F(AnimationPlayerTest, SelfSpawningAnimationStopsAtTheDepthLimit)
{
    fixtures::TLogCapture log(files);
    // Each generation spawns the next before it ever yields, all inside the first Play.
    WriteFour("again.xml", "function DoAnim() DebugOut('child ' .. spawn{'again.xml'}) pause(16) end");
    auto player = Start("again.xml");
    const std::string text = log.Text();
    size_t started = 0;
    for (size_t at = text.find("Lua: child "); at != std::string::npos; at = text.find("Lua: child ", at + 1))
        started++;
    EXPECT_EQ(started, static_cast<size_t>(TAnimationPlayer::kMaxChildDepth) + 1);
    EXPECT_TRUE(log.Contains("Lua: child 0"));  // the deepest one was refused
    EXPECT_TRUE(log.Contains("is nested too deep; not started"));
    Advance(16);
    player.reset();
}

// spin passes its first value twice and a 0 when called with one argument, and both values and a 1
// when called with two. An empty frames{} and a run of a missing file return without waiting, so
// their log lines are already there after Start.
TEST_F(AnimationPlayerTest, LibraryVocabulary)
{
    fixtures::TLogCapture log(files);
    files.WriteSimple("other.xml", "strip.png", {{0, 0, 4, 4}, {4, 0, 4, 4}}, "function Other() frames{2} end");
    WriteFour("vocab.xml", R"(function Spin(a, b, c) DebugOut('spin ' .. a .. ' ' .. b .. ' ' .. c) end
    function DoAnim()
        spin(5)
        spin(5, 6)
        frames{}
        DebugOut('after empty frames')
        run{'missing.xml'}
        DebugOut('after missing run')
        run{'other.xml', anim = 'Other'}
        DebugOut('after run')
        endReferences()
        DebugOut('ended references')
    end)");
    auto player = Start("vocab.xml");
    const std::string text = log.Text();
    for (const char* line : {"Lua: spin 5 5 0", "Lua: spin 5 6 1", "Lua: after empty frames", "Lua: after missing run"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_FALSE(log.Contains("Lua: after run"));  // the other animation waits on its frame
    // run plays the other animation in the same player: the count is now the 2 frames of other.xml
    // instead of 4, and frames{2} shows index 1. The calling script continues only after that
    // frame's time has passed.
    EXPECT_EQ(player->GetFrameCount(), 2);
    EXPECT_EQ(player->GetCurrentFrame(), 1);
    Advance(16);
    EXPECT_TRUE(log.Contains("Lua: after run"));
    EXPECT_TRUE(log.Contains("Lua: ended references"));
    EXPECT_FALSE(log.HasScriptErrors()) << log.Text();
}

} // namespace
