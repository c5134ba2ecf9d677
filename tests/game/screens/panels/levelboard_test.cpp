// The level screen's HUD boards over the shipped diner, drawn on the software display as the level
// screen draws them.
#include <gtest/gtest.h>

#include <string>

#include "display/imagefixtures.h"
#include "texture.h"

namespace {

constexpr float kLookScale = 1.67f;

struct LevelBoardTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    TDxDisplayHandler& handler = display.handler;
    std::string assets = std::string(QF_ASSETS_DIR) + "/";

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

}  // namespace
