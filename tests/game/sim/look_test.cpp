// The shipped diner's look as the restaurant draws it (TUpgradeSequence::Draw) on the software
// display: the overlays of the upgrades not yet bought hide nothing of the room, and every wall
// picture an upgrade brings shows around the HUD.
#include <gtest/gtest.h>

#include "platform/display/dxcontext.h"
#include "platform/display/dxdisplayhandler.h"
#include "shippedplatform.h"
#include "texture.h"

#include "sim/levelphases.h"
#include "sim/upgradesequence.h"

#include <functional>
#include <vector>

using namespace fixtures;

namespace {

constexpr float kLookScale = TUpgradeSequence::kScale;

class LookTest : public ::testing::Test {
protected:
    void SetUp() override { look.Load(TString("assets/restaurants/diner/")); }

    // The look in the state, then what draw adds over it, as one frame.
    void DrawFrame(int state, const std::function<void()>& draw = [] {})
    {
        look.SetState(state);
        ASSERT_TRUE(mPlatform->BeginDraw(false));
        look.Draw();
        ASSERT_TRUE(mPlatform->Begin2d());
        draw();
        mPlatform->End2d();
        mPlatform->EndDraw(true);
    }
    uint32_t At(int x, int y) const { return Back().Row(y)[x] & 0x00FFFFFFu; }
    // The screen as drawn, row by row.
    std::vector<uint32_t> Screen() const
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels.push_back(At(x, y));
        return pixels;
    }
    static void DrawSprite(const char* name, TVector2 centre)
    {
        std::shared_ptr<TTexture> texture = TTexture::Get(TString(name), 0);
        ASSERT_TRUE(texture) << name;
        texture->DrawSprite(centre, 1.0f, 1.0f, 0.0f, 0);
    }

    TShippedPlatform shipped{"quorvel-look"};  // declared first: it outlives the look
    TPlatform* mPlatform = shipped.GetPlatform();
    TUpgradeSequence look;

private:
    sys::TSurface& Back() const
    {
        auto* handler = static_cast<TDxDisplayHandler*>(mPlatform->GetDisplayHandler());
        return *handler->mData->mDxContext->GetBackBuffer();
    }
};

int Red(uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }

} // namespace

// A career level before any upgrade: every overlay over the background.
TEST_F(LookTest, UnupgradedLookKeepsTheFloorAndTheKitchenWhole)
{
    ASSERT_GE(look.GetFrameCount(), 3);
    DrawFrame(0);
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
// a career level the clock and its hand at both ends of their sweep, drawn over the look, buying a
// picture's upgrade still changes some pixels.
TEST_F(LookTest, WallPicturesShowAroundTheBoardAndTheClock)
{
    ASSERT_GE(look.GetFrameCount(), 2);
    auto hud = [](const char* board, bool career) {
        return [board, career] {
            std::shared_ptr<TTexture> texture = TTexture::Get(TString(board), 0);
            ASSERT_TRUE(texture) << board;
            DrawSprite(board, TVector2{texture->GetWidth() * 0.5f, texture->GetHeight() * 0.5f});
            if (!career) return;
            // Where the level screen draws the dial and the hand.
            DrawSprite("ui/clock", TVector2{726.0f, 68.0f});
            std::shared_ptr<TTexture> hand = TTexture::Get(TString("ui/fork_timer"), 0);
            ASSERT_TRUE(hand);
            const TVector2 position{778.0f, 23.0f};
            const TVector2 pivot{116.0f, 18.0f};
            for (float angle : {ClockHandAngle(0.0f, 1.0f), ClockHandAngle(1.0f, 1.0f)})
                hand->DrawSprite(&position, 1.0f, 1.0f, angle, &pivot, 0);
        };
    };
    struct Case {
        const char* board;
        bool career;
    };
    for (const Case& c : {Case{"ui/screens/careerlevelbackground", true}, Case{"ui/screens/levelbackground", false}}) {
        for (int upgrade = 0; upgrade < 2; ++upgrade) {
            DrawFrame(upgrade, hud(c.board, c.career));
            const std::vector<uint32_t> before = Screen();
            DrawFrame(upgrade + 1, hud(c.board, c.career));
            const std::vector<uint32_t> bought = Screen();
            int changed = 0;
            for (size_t k = 0; k < before.size(); ++k)
                if (before[k] != bought[k]) ++changed;
            EXPECT_GT(changed, 0) << "upgrade " << upgrade + 1 << " under " << c.board;
        }
    }
}

// The look in state k draws the overlays from k on: buying upgrade k + 1 (the state moves on by
// one) uncovers something, the last upgrade too, and a state past the last shows the bare room.
TEST_F(LookTest, EveryUpgradeBoughtUncoversPartOfTheRoom)
{
    const int frames = look.GetFrameCount();
    ASSERT_GE(frames, 1);
    DrawFrame(0);
    std::vector<uint32_t> before = Screen();
    for (int upgrade = 0; upgrade < frames; ++upgrade) {
        DrawFrame(upgrade + 1);
        const std::vector<uint32_t> bought = Screen();
        EXPECT_NE(bought, before) << "upgrade " << upgrade + 1;
        before = bought;
    }
    DrawFrame(frames + 5);
    EXPECT_EQ(Screen(), before);
}

// The composed look equals the layers drawn straight for every state, and is composed again
// only when the frames it shows or the device change; the two looks of a reveal's blink both
// stay composed.
TEST_F(LookTest, ComposedLookEqualsTheLayersAndFollowsOnlyRealChanges)
{
    const int frames = look.GetFrameCount();
    ASSERT_GE(frames, 2);
    auto layers = [&](int state) {
        TUpgradeSequence::EnableComposite(false);
        DrawFrame(state);
        TUpgradeSequence::EnableComposite(true);
        return Screen();
    };
    struct Case {
        int state;
        bool composes;  // the frames drawn differ from the previous case's
    };
    const Case cases[] = {{0, true},           {0, false},      {-3, false},         {1, true},
                          {frames, true},      {10000, false},  {frames - 1, true},  {frames, false},
                          {frames - 1, false}, {0, true},       {frames - 1, false}, {frames, true}};
    for (const Case& c : cases) {
        const int before = look.GetComposeCount();
        DrawFrame(c.state);
        EXPECT_EQ(look.GetComposeCount() - before, c.composes ? 1 : 0) << "state " << c.state;
        const std::vector<uint32_t> composed = Screen();
        EXPECT_EQ(composed, layers(c.state)) << "state " << c.state;
    }

    // A display change gives back every surface: the picture is composed again, the same.
    const std::vector<uint32_t> kept = Screen();
    mPlatform->ReleaseAssets();
    mPlatform->RestoreAssets();
    const int before = look.GetComposeCount();
    DrawFrame(frames);
    EXPECT_EQ(look.GetComposeCount() - before, 1);
    EXPECT_EQ(Screen(), kept);

    // Drawn into part of the screen, the layers are drawn straight, clipped as ever.
    ASSERT_TRUE(mPlatform->BeginDraw(false));
    mPlatform->PushViewport(0, 0, 400, 300);
    look.SetState(0);
    look.Draw();
    mPlatform->PopViewport();
    mPlatform->EndDraw(true);
    EXPECT_EQ(look.GetComposeCount() - before, 1);
}
