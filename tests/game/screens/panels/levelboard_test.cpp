// The shipped diner's look and the level screen's HUD board over it, drawn on the software display
// as the level screen draws them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/imagefixtures.h"
#include "texture.h"

#include "sim/levelphases.h"
#include "sim/upgradesequence.h"

namespace {

constexpr float kLookScale = 1.67f;

struct LevelBoardTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    TDxDisplayHandler& handler = display.handler;
    std::string assets = std::string(QF_ASSETS_DIR) + "/";
    TUpgradeSequence look;

    void SetUp() override
    {
        display.env.folder = assets;
        ASSERT_TRUE(handler.BeginDraw(false));
        handler.Begin2d();
    }
    void TearDown() override
    {
        handler.End2d();
        handler.EndDraw(true);
    }
    std::shared_ptr<TTexture> Shipped(const char* name) const
    {
        return TTexture::Get(TString((assets + name).c_str()), 0);
    }
    // The diner's overlays, as the restaurant's look loads them.
    void LoadLook()
    {
        look.Load(TString((assets + "restaurants/diner/").c_str()));
    }
    void DrawBackground() const
    {
        Shipped("restaurants/diner/background")->DrawSprite(TVector2{400.0f, 300.0f}, 1.0f, kLookScale, 0.0f, 0);
    }
    // Overlay i over the background, placed from its registration point as the look places it.
    void DrawOverlay(int i) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "restaurants/diner/frames/upgrade_%04d", i + 1);
        std::shared_ptr<TTexture> frame = Shipped(name);
        ASSERT_TRUE(frame) << name;
        const TVector2 at{look.GetRegX() - look.GetFrameRegX(i) + frame->GetWidth() * kLookScale * 0.5f,
                          look.GetRegY() - look.GetFrameRegY(i) + frame->GetHeight() * kLookScale * 0.5f};
        frame->DrawSprite(at, 1.0f, kLookScale, 0.0f, 0);
    }
    uint32_t At(int x, int y) { return display.Back().Row(y)[x] & 0x00FFFFFFu; }
    // The diner at full look, then the board in the window's top-left corner.
    uint32_t BoardPixel(const char* board, int x, int y)
    {
        std::shared_ptr<TTexture> diner = Shipped("restaurants/diner/background");
        std::shared_ptr<TTexture> hud = Shipped(board);
        EXPECT_TRUE(diner && hud) << board;
        if (!diner || !hud) return 0;
        diner->DrawSprite(TVector2{400.0f, 300.0f}, 1.0f, kLookScale, 0.0f, 0);
        hud->DrawSprite(TVector2{hud->GetWidth() * 0.5f, hud->GetHeight() * 0.5f}, 1.0f, 1.0f, 0.0f, 0);
        return At(x, y);
    }
};

// The screen as it is drawn so far, row by row.
std::vector<uint32_t> Screen(fixtures::TDisplayFixture& display)
{
    sys::TSurface& back = display.Back();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            pixels.push_back(back.Row(y)[x] & 0x00FFFFFFu);
    return pixels;
}

int Red(uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
int Blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// The endless board stands where the career board stands and must read as the same wall-coloured
// board, not as a cold patch of the kitchen wall over the dining-room wall.
TEST_F(LevelBoardTest, EndlessBoardHasTheWarmFillOfTheCareerBoard)
{
    const int x = 200, y = 20;  // inside the board, clear of its border and corner marks
    const uint32_t career = BoardPixel("ui/screens/careerlevelbackground", x, y);
    const uint32_t endless = BoardPixel("ui/screens/levelbackground", x, y);
    const uint32_t wall = At(790, 90);  // the dining-room wall right of the kitchen
    EXPECT_GT(Red(wall), Blue(wall)) << std::hex << wall;
    EXPECT_GT(Red(endless), Blue(endless)) << std::hex << endless;
    EXPECT_EQ(endless, career) << std::hex << endless << " " << career;
}

// A career level before any upgrade: every overlay over the background, last frame first, each
// placed from its registration point as the look places it.
TEST_F(LevelBoardTest, UnupgradedLookKeepsTheFloorAndTheKitchenWhole)
{
    LoadLook();
    ASSERT_GE(look.GetFrameCount(), 3);
    DrawBackground();
    for (int i = look.GetFrameCount() - 1; i >= 0; --i)
        DrawOverlay(i);
    // The centres of the light floor tiles (20 by 20 on the 480 by 360 picture, from y 70), clear
    // of the door's runner on the left and the counter under the kitchen.
    const uint32_t plain = 0xCFC2AAu;  // the plain floor's light tile
    EXPECT_EQ(At(static_cast<int>(250 * kLookScale), static_cast<int>(140 * kLookScale)), plain);
    for (int row = 2; row < 14; ++row) {
        for (int col = 3; col < 24; ++col) {
            if ((row + col) % 2 == 0) continue;
            const int x = static_cast<int>((col * 20 + 10) * kLookScale);
            const int y = static_cast<int>((70 + row * 20 + 10) * kLookScale);
            EXPECT_EQ(At(x, y), plain) << "tile " << col << "," << row << " at " << x << "," << y;
        }
    }
    // The kitchen's tiles (vertical joints every 24 across x 176 to 372, a little darker than the
    // tile) run on behind the missing sign (y 38 to 62) and the missing lamps (y 0 to 22): a row
    // through the middle of a tile row there crosses as many joints as one lower down (clear of the
    // appliances and of the lamp's cord), where a flat patch would cross none.
    auto screen = [](int v) { return static_cast<int>(v * kLookScale); };
    auto joints = [&](int y) {
        int count = 0;
        for (int x = screen(177); x < screen(371); ++x)
            if ((x < screen(235) || x > screen(245)) && Red(At(x, y)) + 5 <= 0xC8) ++count;
        return count;
    };
    const int below = joints(screen(70));
    ASSERT_GT(below, 0);
    EXPECT_GE(joints(screen(50)), below / 2) << "behind the sign";
    EXPECT_GE(joints(screen(4)), below / 2) << "behind the lamps";
}

// The wall pictures (the first two upgrades) must show on the level screen: with the board, and on
// a career level the clock and its hand at both ends of their sweep, drawn over the look, hiding
// a picture's upgrade still changes some pixels.
TEST_F(LevelBoardTest, WallPicturesShowAroundTheBoardAndTheClock)
{
    LoadLook();
    ASSERT_GE(look.GetFrameCount(), 2);
    auto drawHud = [&](const char* board, bool career) {
        std::shared_ptr<TTexture> hud = Shipped(board);
        ASSERT_TRUE(hud) << board;
        hud->DrawSprite(TVector2{hud->GetWidth() * 0.5f, hud->GetHeight() * 0.5f}, 1.0f, 1.0f, 0.0f, 0);
        if (!career) return;
        // Where the game window draws the dial and the hand.
        std::shared_ptr<TTexture> clock = Shipped("ui/clock");
        std::shared_ptr<TTexture> hand = Shipped("ui/fork_timer");
        ASSERT_TRUE(clock && hand);
        clock->DrawSprite(TVector2{726.0f, 68.0f}, 1.0f, 1.0f, 0.0f, 0);
        const TVector2 position{778.0f, 23.0f};
        const TVector2 pivot{116.0f, 18.0f};
        for (float angle : {ClockHandAngle(0.0f, 1.0f), ClockHandAngle(1.0f, 1.0f)})
            hand->DrawSprite(&position, 1.0f, 1.0f, angle, &pivot, 0);
    };
    struct Case {
        const char* board;
        bool career;
    };
    for (const Case& c : {Case{"ui/screens/careerlevelbackground", true}, Case{"ui/screens/levelbackground", false}}) {
        DrawBackground();
        drawHud(c.board, c.career);
        const std::vector<uint32_t> upgraded = Screen(display);
        for (int hidden = 0; hidden < 2; ++hidden) {
            DrawBackground();
            DrawOverlay(hidden);
            drawHud(c.board, c.career);
            const std::vector<uint32_t> plain = Screen(display);
            int changed = 0;
            for (size_t k = 0; k < plain.size(); ++k)
                if (plain[k] != upgraded[k]) ++changed;
            EXPECT_GT(changed, 0) << "upgrade " << hidden + 1 << " under " << c.board;
        }
    }
}

}  // namespace
