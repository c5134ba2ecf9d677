// Modal windows, the screen, layered windows and bitmaps.
#include "uifixture.h"

#include "../display/imagefixtures.h"

#include "bitmap.h"
#include "layeredwindow.h"
#include "platform/display/dxdisplayhandler.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace ui {
namespace {

using Journal = std::vector<std::string>;
using ModalWindowTest = UiTest;

// The field leaves the character unhandled, so it climbs to the dialog. The dialog turns it into
// the default action, logged as type 2, and offers that to the focus before it sees the message
// itself.
TEST_F(ModalWindowTest, EnterSendsTheDefaultActionToTheFocusFirst)
{
    auto* dialog = Dialog("dialog");
    auto* field = Probe(dialog, "field", {0, 0, 10, 10});
    wm->SetFocus(field);
    journal.clear();
    Event(kEventChar, '\r');
    // Straight away, without an update: the field, then the dialog (which passes it on).
    EXPECT_EQ(journal, (Journal{"field: char \r", "field: message 2 ", "dialog: message 2 "}));

    // Without a focus the dialog gets the default action directly, so no field lines appear.
    wm->SetFocus(nullptr);
    journal.clear();
    Event(kEventChar, '\r');
    EXPECT_EQ(journal, (Journal{"dialog: message 2 "}));
}

TEST_F(ModalWindowTest, TheScreenIsAnOpaqueRootWithoutAParent)
{
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsKindOf(TScreen::ClassId()));
    EXPECT_EQ(root->GetRect(), (TRect{0, 0, 800, 600}));
    EXPECT_NE(root->GetFlags() & kWindowOpaque, 0);
    EXPECT_EQ(wm->GetTopModal(), root);
    // Gives a screen a parent on purpose, to reach the check in Draw. That check writes to the log
    // and returns, since the test reads the log afterwards.
    TModalWindow holder;
    TScreen stray;
    holder.AddChild(&stray, false);
    stray.Draw();
    // Both objects live on the stack and stray is destroyed first, so the link to its parent is
    // undone before that.
    holder.RemoveChild(&stray);
    EXPECT_NE(Log().find("ASSERT(!GetParent()) FAILED!!"), std::string::npos);
}

TEST_F(ModalWindowTest, DestroyedAfterTheWindowManagerADialogPostsNothing)
{
    // Never pushed on the modal stack, so this test owns the dialog and can let it outlive the
    // platform.
    auto* dialog = new TModalWindow();
    delete mPlatform;  // takes the window manager down
    mPlatform = nullptr;
    delete dialog;     // must not reach for the gone window manager
    // The fixture goes on with a live platform instead of a null pointer.
    mPlatform = new TPlatform(CreatePlatformData(nullptr, nullptr, "", 1, true));
}

TEST_F(ModalWindowTest, LayersShowTheirOwnChildrenAndTheSharedOnes)
{
    TLayeredWindow layered(4);
    auto add = [&](int layer, const char* name) {
        // AddChild files the child under the current layer, so the layer has to be chosen first.
        layered.SetLayer(layer);
        auto* w = new TProbeWindow(name, {}, nullptr);
        layered.AddChild(w, true);
        return w;
    };
    TWindow* zero = add(0, "zero");
    TWindow* shared = add(kAllLayers, "shared");
    TWindow* two = add(2, "two");
    // Lists the visible children in a fixed order, each name followed by a blank, so one string
    // compares all three.
    auto shown = [&] {
        std::string names;
        for (TWindow* w : std::vector<TWindow*>{zero, shared, two})
            if (w->IsVisible()) names += std::string(w->GetName().CStr()) + " ";
        return names;
    };
    layered.SetLayer(1);
    EXPECT_EQ(shown(), "shared ");
    layered.SetLayer(2);
    EXPECT_EQ(shown(), "shared two ");
    // Hidden by hand while its layer is current. Choosing layer 2 again must not bring it back,
    // and it stays hidden under kAllLayers too.
    two->SetVisible(false);
    layered.SetLayer(2);  // the current layer: nothing changes
    EXPECT_EQ(shown(), "shared ");
    layered.SetLayer(kAllLayers);
    EXPECT_EQ(shown(), "zero shared ");
    // Four layers are numbered 0 to 3, so 4 is the first index past the end.
    layered.SetLayer(4);  // out of range: logged, unchanged
    layered.SetLayer(-2);
    EXPECT_EQ(layered.GetLayer(), kAllLayers);

    // After removal, layer changes leave its visibility alone, and the window belongs to the test,
    // which deletes it below.
    layered.RemoveChild(shared);
    layered.SetLayer(1);
    EXPECT_TRUE(shared->IsVisible());  // no longer a member of any layer
    delete shared;
}

// A platform drawing on the software device, for the pixels of images.
class BitmapTest : public UiTest {
protected:
    TDisplayHandler* MakeDisplay() override
    {
        mDx = new TDxDisplayHandler();
        // Keeps a second pointer to the display given to the fixture, so that the tests can read
        // the pixels of its back buffer.
        return mDx;
    }
    // Reads a pixel by screen position and masks out the alpha byte, so expected values are plain
    // 0xRRGGBB.
    uint32_t At(int x, int y) { return mDx->mData->mDxContext->GetBackBuffer()->Row(y)[x] & 0x00FFFFFFu; }
    // A texture whose texel (x, y) is 0xFF_xx_yy_01.
    static std::shared_ptr<TTexture> Numbered(int w, int h)
    {
        auto t = TTexture::Create(w, h, false);
        // The cast holds only for textures made while the software display is in use, so this
        // helper needs this fixture.
        auto& surface = *static_cast<TDxTextureData*>(t->mData)->mSurface;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                surface.Row(y)[x] = 0xFF000001u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8;
        return t;
    }
    TDxDisplayHandler* mDx = nullptr;
};

TEST_F(BitmapTest, SetTextureSizesTheWindowToTheScaledTexture)
{
    TBitmap bitmap;
    bitmap.SetTexture(Numbered(32, 16), 0.5f);
    EXPECT_EQ(bitmap.GetRect(), (TRect{0, 0, 16, 8}));
    // 5 * 0.5 = 2.5 becomes 3 and 3 * 0.5 = 1.5 becomes 2, so cutting off the fraction would fail
    // here.
    bitmap.SetTexture(Numbered(5, 3), 0.5f);
    EXPECT_EQ(bitmap.GetRect(), (TRect{0, 0, 3, 2}));  // rounded
    bitmap.SetTexture({}, 1.0f);
    EXPECT_EQ(bitmap.GetRect(), (TRect{0, 0, 3, 2}));  // no texture: the size stays
}

TEST_F(BitmapTest, DrawsTheTextureAtItsScreenPlace)
{
    auto* panel = Probe(root, "panel", {100, 50, 300, 250});
    auto* bitmap = new TBitmap();
    bitmap->SetPosition(10, 20);
    panel->AddChild(bitmap, true);
    bitmap->SetTexture(Numbered(16, 16), 1.0f);
    Settle();
    // The panel's corner plus the bitmap's position: 100 + 10 = 110 across and 50 + 20 = 70 down.
    // Column 110 + 16 is the first one outside.
    EXPECT_EQ(At(110, 70), 0x000001u);
    EXPECT_EQ(At(110 + 15, 70 + 7), 0x0F0701u);
    EXPECT_EQ(At(110 + 16, 70), 0x000000u);
}

TEST_F(BitmapTest, ASimpleTextureIsCopiedOverTheDirtyPartOnly)
{
    fixtures::TTempFolder folder;
    const std::string path = folder.Write("green.png", fixtures::SolidRgbPng(40, 20, 0x00FF00));
    auto texture = TTexture::GetSimple(TString(path.c_str()));
    ASSERT_TRUE(texture && texture->IsSimple());
    auto* bitmap = new TBitmap();
    bitmap->SetPosition(300, 300);
    root->AddChild(bitmap, true);
    bitmap->SetTexture(texture, 1.0f);
    EXPECT_EQ(bitmap->GetName(), texture->GetName());  // an unnamed window takes the texture's name
    Settle();
    EXPECT_EQ(At(300, 300), 0x00FF00u);
    EXPECT_EQ(At(339, 319), 0x00FF00u);
    EXPECT_EQ(At(340, 300), 0u);

    // Only the dirty part is copied again: pixels outside it keep what the frame held.
    mDx->mData->mDxContext->GetBackBuffer()->Row(300)[300] = 0x123456u;
    // Both marks lie on the bitmap, at (0, 0) and (20, 10) in its own coordinates. Only the second
    // is inside the dirty rectangle, so only that one may be painted over.
    mDx->mData->mDxContext->GetBackBuffer()->Row(310)[320] = 0x123456u;
    bitmap->Invalidate(TRect{15, 5, 25, 15});
    Idle();
    EXPECT_EQ(At(300, 300), 0x123456u);
    EXPECT_EQ(At(320, 310), 0x00FF00u);
}

// 64 texels at half scale cover 32 pixels, 200 to 231. The last column should show a texel near
// 62, whereas an unscaled copy would show 31, and the limit of 48 lies between the two.
TEST_F(BitmapTest, AScaledBitmapShowsTheWholeTextureShrunk)
{
    auto* bitmap = new TBitmap();
    bitmap->SetPosition(200, 200);
    root->AddChild(bitmap, true);
    bitmap->SetTexture(Numbered(64, 64), 0.5f);
    Settle();
    EXPECT_NE(At(200, 200), 0u);
    EXPECT_NE(At(231, 231), 0u);
    EXPECT_EQ(At(232, 232), 0u);
    // The right edge shows the texture's right edge, not its middle.
    EXPECT_GT(At(231, 200) >> 16, 48u);
}


// A texture of one colour.
std::shared_ptr<TTexture> Solid(int w, int h, uint32_t argb)
{
    auto t = TTexture::Create(w, h, false);
    auto& surface = *static_cast<TDxTextureData*>(t->mData)->mSurface;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) surface.Row(y)[x] = argb;
    return t;
}

TBitmap* AddBitmap(TWindow* parent, int x, int y, const std::shared_ptr<TTexture>& texture)
{
    auto* bitmap = new TBitmap();
    bitmap->SetPosition(x, y);
    parent->AddChild(bitmap, true);
    // The window needs no size of its own, because setting the texture at scale 1 takes over the
    // texture's size.
    bitmap->SetTexture(texture, 1.0f);
    return bitmap;
}

// A full-screen holder whose every dirty area becomes the whole screen.
class TWholeScreenWindow : public TWindow {
public:
    TWholeScreenWindow() { mRect = {0, 0, 800, 600}; }
    // Widens the caller's rectangle as well, if there is one, and passes the full screen on to the
    // base class. A small change in a child thus repaints everything.
    bool AddDirtyRect(TRect* rect) override
    {
        TRect whole{0, 0, 800, 600};
        if (rect != nullptr) *rect = whole;
        TWindow::AddDirtyRect(&whole);
        return true;
    }
};

// A level screen (a dialog with a full-screen picture) under a full-screen dialog with a panel.
class UncoveredAreaTest : public BitmapTest {
protected:
    // The level shows red over the whole screen. The intro above it draws nothing but a blue panel
    // from (100, 100) to (300, 300), so a pixel's colour tells which dialog it came from.
    void SetUp() override
    {
        BitmapTest::SetUp();
        level = Dialog("level", {0, 0, 800, 600});
        auto* levelHolder = new TWholeScreenWindow();
        level->AddChild(levelHolder, true);
        AddBitmap(levelHolder, 0, 0, Solid(800, 600, 0xFFFF0000u));
        intro = Dialog("intro", {0, 0, 800, 600});
        auto* holder = new TWholeScreenWindow();
        intro->AddChild(holder, true);
        panel = AddBitmap(holder, 100, 100, Solid(200, 200, 0xFF0000FFu));
        Settle();
    }
    TProbeDialog* level = nullptr;
    TProbeDialog* intro = nullptr;
    TBitmap* panel = nullptr;
};

TEST_F(UncoveredAreaTest, AMovedPanelLeavesNoTrail)
{
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque panel" : "plain panel");
        if (opaque) panel->AddFlags(kWindowOpaque);
        // The pass before left the panel at the top, so each pass starts by putting it back.
        panel->SetPosition(100, 100);
        Settle();
        ASSERT_EQ(At(150, 250), 0x0000FFu);
        for (int step = 1; step <= 5; ++step) {
            // Five steps of 20 take the top from 100 to 0, so the panel ends up on rows 0 to 199.
            // Row 200 is the first one uncovered, and row 250 was covered at the start.
            panel->SetPosition(100, 100 - 20 * step);
            Idle();
        }
        EXPECT_EQ(At(150, 250), 0xFF0000u);  // uncovered: the level picture again
        EXPECT_EQ(At(150, 200), 0xFF0000u);
        EXPECT_EQ(At(150, 199), 0x0000FFu);
    }
}

TEST_F(UncoveredAreaTest, AClosedDialogUncoversTheLevel)
{
    // Closing the intro takes its panel along, so the point under the panel must turn from blue to
    // red.
    wm->PopModal();
    Idle();
    Idle();  // the deferred deletion
    EXPECT_EQ(At(150, 150), 0xFF0000u);
}

TEST_F(UncoveredAreaTest, AHiddenPanelUncoversTheLevelAndComesBackWhenShown)
{
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque panel" : "plain panel");
        // Both kinds of panel are tried, because hiding an opaque one must still get the level
        // below it repainted.
        if (opaque) panel->AddFlags(kWindowOpaque);
        panel->SetVisible(false);
        Idle();
        EXPECT_EQ(At(150, 150), 0xFF0000u);
        panel->SetVisible(true);
        Idle();
        EXPECT_EQ(At(150, 150), 0x0000FFu);
    }
}

TEST_F(UncoveredAreaTest, AFadedPanelBlendsOverTheLevelWithoutBuildingUp)
{
    panel->SetAlpha(0.5f);
    Idle();
    const uint32_t half = At(150, 150);
    EXPECT_NEAR(static_cast<int>(half >> 16), 0x80, 2);  // red from below
    EXPECT_EQ((half >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x80, 2);  // blue from the panel
    // If the panel blended over its own last result, red would fall from about 0x80 to 0x40 and
    // further with each frame, which three repeats would bring out.
    for (int frame = 0; frame < 3; ++frame) {
        panel->Invalidate(nullptr);
        Idle();
    }
    EXPECT_EQ(At(150, 150), half);  // each frame blends over a fresh level picture

    panel->SetAlpha(0.0f);
    Idle();
    EXPECT_EQ(At(150, 150), 0xFF0000u);
    panel->SetAlpha(3.0f);  // clamped to opaque
    EXPECT_FLOAT_EQ(panel->GetAlpha(), 1.0f);
    Idle();
    EXPECT_EQ(At(150, 150), 0x0000FFu);
}

}  // namespace
}  // namespace ui
