// Animated textures: reading descriptions, the cache, the frame copied into the surface and
// drawing at the registration point.
#include "animation.h"

#include <gtest/gtest.h>

#include "animfixtures.h"
#include "platform/display/dxtexturedata.h"

namespace {

using fixtures::TAnimationFiles;

struct AnimatedTextureTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    TAnimationFiles files;
    TDxDisplayHandler& h = display.handler;

    void SetUp() override
    {
        display.env.folder = files.Path();
        files.WriteStrip("strip.png");
    }
    // Runs body inside one frame's 2D bracket.
    template <typename F>
    void InFrame(F body)
    {
        ASSERT_TRUE(h.BeginDraw(false));
        h.Begin2d();
        body();
        h.End2d();
        h.EndDraw(true);
    }
    uint32_t At(int x, int y) { return display.Back().Row(y)[x] & 0x00FFFFFFu; }
    TRect Drawn() { return fixtures::DrawnBox(display.Back()); }
    static uint32_t SurfaceAt(const std::shared_ptr<TAnimatedTexture>& a, int x, int y)
    {
        return DxSurfaceOf(a)->GetPixel(x, y);
    }
};

TEST_F(AnimatedTextureTest, DescriptionFillsUnsetValuesFromThePreviousFrame)
{
    files.Write("walk.xml", R"(<sequence name="walk" source="walk.src" scale="2">
  <img name="strip.png" regx="3" regy="4" w="32" h="16" xform="1 0 0 1"/>
  <framelist>
    <frame x="10" y="1" w="32" h="8" regx="5" regy="6" xform="1 0.5 0  1 2 3">
      <anchor name="hand" x="7" y="9"/><anchor name="hand" x="1" y="1"/>
    </frame>
    <note x="99"/>
    <frame x="0" y="0" w="8" h="12"/>
    <frame x="0" y="4" w="4" h="4" xform="2"/>
  </framelist>
</sequence>)");
    auto a = std::make_shared<TAnimatedTexture>("walk.xml");
    ASSERT_TRUE(a->LoadXml("", ""));
    const TAnimatedTextureData& d = a->GetAnimationData();
    EXPECT_EQ(d.sequenceName, TString("walk"));
    EXPECT_EQ(d.source, TString("walk.src"));
    EXPECT_EQ(d.imageName, TString("strip.png"));
    EXPECT_EQ(d.imageRegX, 3);  // the img point is not scaled, its size is
    EXPECT_EQ(d.imageWidth, 64);
    ASSERT_EQ(a->GetFrameCount(), 3);
    // Scale 2: x 10, w 32 address the source at 20, 64 wide.
    EXPECT_EQ(d.frames[0].x, 20);
    EXPECT_EQ(d.frames[0].w, 64);
    // The registration point carries over already scaled.
    for (int i = 0; i < 3; ++i) {
        int x = -1, y = -1;
        a->GetRegistrationPoint(i, &x, &y);
        EXPECT_EQ(x, 10) << i;
        EXPECT_EQ(y, 12) << i;
    }
    // Irregular blanks are read; a frame without xform takes the previous six values; a short
    // list leaves the rest at the identity.
    const float first[6] = {1, 0.5f, 0, 1, 2, 3};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(d.frames[0].transform[k], first[k]);
        EXPECT_FLOAT_EQ(d.frames[1].transform[k], first[k]);
    }
    const float third[6] = {2, 0, 0, 1, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(d.frames[2].transform[k], third[k]);
    EXPECT_EQ(d.maxWidth, 64);
    EXPECT_EQ(d.maxHeight, 24);
    // Anchors: the first of the name, unscaled; out of range leaves the outputs alone.
    int x = 0, y = 0;
    EXPECT_TRUE(a->GetFrameAnchor(0, "hand", &x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    x = y = 42;
    EXPECT_FALSE(a->GetFrameAnchor(1, "hand", &x, &y));
    EXPECT_FALSE(a->GetFrameAnchor(3, "hand", &x, &y));
    a->SetFrame(0);
    EXPECT_TRUE(a->GetAnchor("hand", &x, &y));
    EXPECT_EQ(x, 7);
    // Frame rectangles are relative to the registration point.
    EXPECT_EQ(a->GetFrameRect(1), (TRect{-10, -12, 6, 12}));
    EXPECT_EQ(a->GetFrameRect(3), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(a->GetBoundingRect(), (TRect{-10, -12, 54, 12}));
    a->GetRegistrationPoint(7, &x, &y);
    EXPECT_EQ(x, 0);
    a->SetRegistrationPoint(-2, 5, 5);
    a->SetRegistrationPoint(2, 1, 2);
    EXPECT_EQ(a->GetFrameRect(2), (TRect{-1, -2, 7, 6}));
    // No script element: the frames once, 60 ms apart.
    EXPECT_STREQ(a->GetScript().CStr(), "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n");
}

TEST_F(AnimatedTextureTest, ScaleAndScriptEdgeCases)
{
    struct Case {
        const char* scale;
        float expected;
    };
    for (const Case& c : {Case{"0", 1.0f}, Case{"-2", 1.0f}, Case{"", 1.0f}, Case{"abc", 1.0f}, Case{"0.5", 0.5f}}) {
        files.Write("s.xml", std::string("<sequence scale=\"") + c.scale +
                                 "\"><img name=\"strip.png\"/><framelist><frame x=\"8\" w=\"8\" h=\"2\"/></framelist>"
                                 "<script>function DoAnim() end</script></sequence>");
        auto a = std::make_shared<TAnimatedTexture>("s.xml");
        ASSERT_TRUE(a->LoadXml("", ""));
        EXPECT_FLOAT_EQ(a->GetAnimationData().scale, c.expected) << c.scale;
        EXPECT_EQ(a->GetAnimationData().frames[0].w, static_cast<int>(8 * c.expected)) << c.scale;
        EXPECT_STREQ(a->GetScript().CStr(), "function DoAnim() end");
    }
    // Without frames the default script has no frames line.
    files.Write("empty.xml", "<doc><sequence><img name=\"strip.png\"/><framelist/></sequence></doc>");
    auto empty = std::make_shared<TAnimatedTexture>("empty.xml");
    ASSERT_TRUE(empty->LoadXml("", ""));
    EXPECT_EQ(empty->GetFrameCount(), 0);
    EXPECT_STREQ(empty->GetScript().CStr(), "function DoAnim()\n    delay(60);\nend\n");
}

TEST_F(AnimatedTextureTest, HostileNumbersStayBounded)
{
    // Infinities, NaN, huge and negative sizes, rectangles outside the image: read and drawn
    // without undefined conversions or copies outside a surface.
    files.Write("odd.xml", R"(<sequence scale="inf"><img name="strip.png" xform="1 nan 0 1"/><framelist>
        <frame x="99999999999" y="-7" w="-5" h="4" regx="1e300" xform="inf 0 0 -inf nan 1e39"/>
        <frame x="30" y="14" w="8" h="8"/>
        <frame x="0" y="0" w="4" h="4" regx="0" regy="0" xform="1 0 0 1"/>
      </framelist></sequence>)");
    auto a = TAnimatedTexture::Get("odd.xml", "", "");
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(a->GetAnimationData().scale, 1.0f);
    EXPECT_EQ(a->GetAnimationData().frames[0].x, 1 << 24);
    InFrame([&] {
        for (int i = 0; i < 3; ++i) {
            a->SetFrame(i);
            a->DrawSprite(TVector2{100, 100}, 1.0f, 1.0f, 0.5f, 0);
            a->DrawSprite(TVector2{100, 100}, 1.0f, 1.0f, 0.0f, 0);
        }
    });
    EXPECT_EQ(At(100, 100), TAnimationFiles::Texel(0, 0));
}

TEST_F(AnimatedTextureTest, GetCachesWhileHeldAndFailsCleanly)
{
    files.WriteSimple("sub/a.xml", "strip.png", {{0, 0, 8, 8}});
    files.WriteStrip("sub/strip.png");
    std::shared_ptr<TAnimatedTexture> a = TAnimatedTexture::Get("sub/a.xml", "", "");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetAnimationData().folder, TString("sub/"));
    EXPECT_EQ(TAnimatedTexture::Get("sub/a.xml", "", ""), a);
    EXPECT_EQ(GetAssetRegistry()->Find("sub/a.xml::"), a);
    EXPECT_NE(TAnimatedTexture::Get("sub/a.xml", "strip.png", ""), a);  // another key
    std::weak_ptr<TAnimatedTexture> weak = a;
    a.reset();
    EXPECT_TRUE(weak.expired());
    a = TAnimatedTexture::Get("sub/a.xml", "", "");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 8);

    // A missing file, a missing sequence, a missing image, a missing img element.
    files.Write("nosequence.xml", "<anim><img name=\"strip.png\"/></anim>");
    files.WriteSimple("noimage.xml", "nothing.png", {{0, 0, 4, 4}});
    files.Write("noimg.xml", "<sequence><framelist><frame w=\"2\" h=\"2\"/></framelist></sequence>");
    for (const char* name : {"absent.xml", "nosequence.xml", "noimage.xml", "noimg.xml"})
        EXPECT_FALSE(TAnimatedTexture::Get(name, "", "")) << name;
    // The image argument replaces the description's image.
    EXPECT_TRUE(TAnimatedTexture::Get("noimage.xml", "strip.png", ""));
}

TEST_F(AnimatedTextureTest, DrawsTheFrameAtItsRegistrationPoint)
{
    // Frame 0 is 4 x 4 at (8, 0) of the strip, registration (1, 2); frame 1 is 8 x 8, so the
    // surface is 8 x 8 and frame 0 sits centred in it at (2, 2).
    files.WriteSimple("reg.xml", "strip.png", {{8, 0, 4, 4, 1, 2}, {0, 0, 8, 8}});
    auto a = TAnimatedTexture::Get("reg.xml", "", "");
    ASSERT_TRUE(a);
    a->SetFrame(0);
    InFrame([&] { a->DrawSprite(TVector2{100, 100}, 1.0f, 1.0f, 0.0f, 0); });
    EXPECT_EQ(Drawn(), (TRect{99, 98, 103, 102}));
    EXPECT_EQ(At(99, 98), TAnimationFiles::Texel(8, 0));
    EXPECT_EQ(At(102, 101), TAnimationFiles::Texel(11, 3));
}

TEST_F(AnimatedTextureTest, ScaledDescriptionDrawsAtItsOwnSize)
{
    // Scale 2: the 8 x 8 description frame is 16 x 16 of the source and is drawn 8 x 8.
    files.Write("big.xml", "<sequence scale=\"2\"><img name=\"strip.png\"/><framelist>"
                           "<frame x=\"0\" y=\"0\" w=\"8\" h=\"8\" regx=\"4\" regy=\"4\"/></framelist></sequence>");
    auto a = TAnimatedTexture::Get("big.xml", "", "");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 16);
    InFrame([&] { a->DrawSprite(TVector2{200, 200}, 1.0f, 1.0f, 0.0f, 0); });
    const TRect box = Drawn();
    EXPECT_NEAR(box.right - box.left, 8, 1);
    EXPECT_NEAR(box.bottom - box.top, 8, 1);
    EXPECT_NEAR(box.left, 196, 1);
}

TEST_F(AnimatedTextureTest, NoFrameOrOutOfRangeDrawsNothing)
{
    files.WriteSimple("two.xml", "strip.png", {{0, 0, 4, 4}, {4, 0, 4, 4}});
    auto a = TAnimatedTexture::Get("two.xml", "", "");
    ASSERT_TRUE(a);
    a->SetFrame(2);  // ignored
    EXPECT_EQ(a->GetFrame(), 0);
    a->SetFrame(-1);
    EXPECT_FALSE(a->PrepareFrame());
    InFrame([&] {
        a->DrawSprite(TVector2{50, 50}, 1.0f, 1.0f, 0.0f, 0);
        a->Draw(10, 10, 1.0f, 1.0f, nullptr);
    });
    EXPECT_EQ(Drawn().right, -1);
}

TEST_F(AnimatedTextureTest, FrameCopyIsReusedOnlyForTheSameRectangle)
{
    // Frames 0 and 2 show the same part; frame 1 starts at the same point but is smaller.
    files.WriteSimple("cache.xml", "strip.png", {{0, 0, 8, 8}, {0, 0, 4, 4}, {0, 0, 8, 8}});
    auto a = TAnimatedTexture::Get("cache.xml", "", "");
    ASSERT_TRUE(a);
    InFrame([&] {
        ASSERT_TRUE(a->PrepareFrame());
        EXPECT_EQ(SurfaceAt(a, 0, 0) & 0xFFFFFF, TAnimationFiles::Texel(0, 0));
        a->SetFrame(1);
        ASSERT_TRUE(a->PrepareFrame());
        // The smaller frame is copied afresh, centred, on a cleared surface.
        EXPECT_EQ(SurfaceAt(a, 0, 0) >> 24, 0u);
        EXPECT_EQ(SurfaceAt(a, 2, 2) & 0xFFFFFF, TAnimationFiles::Texel(0, 0));
        a->SetFrame(0);
        ASSERT_TRUE(a->PrepareFrame());
        // A marked source pixel shows that frame 2 is not copied again after frame 0.
        auto source = std::const_pointer_cast<TTexture>(a->GetAnimationData().sourceTexture);
        DxSurfaceOf(source)->Row(0)[0] = 0xFF123456u;
        a->SetFrame(2);
        ASSERT_TRUE(a->PrepareFrame());
        EXPECT_EQ(SurfaceAt(a, 0, 0) & 0xFFFFFF, TAnimationFiles::Texel(0, 0));
        // A restore forgets the copy.
        a->Restore();
        ASSERT_TRUE(a->PrepareFrame());
        EXPECT_EQ(SurfaceAt(a, 0, 0), 0xFF123456u);
    });
}

TEST_F(AnimatedTextureTest, FullSizeFramesReplaceEveryPixel)
{
    // Frame 1 fills the surface but hangs over the strip's right edge: the part outside the
    // image must not keep frame 0's pixels.
    files.WriteSimple("edge.xml", "strip.png", {{0, 0, 8, 8}, {8, 0, 8, 8}, {28, 0, 8, 8}});
    auto a = TAnimatedTexture::Get("edge.xml", "", "");
    ASSERT_TRUE(a);
    InFrame([&] {
        for (int frame : {0, 1, 2}) {
            a->SetFrame(frame);
            ASSERT_TRUE(a->PrepareFrame());
        }
    });
    EXPECT_EQ(SurfaceAt(a, 0, 0) & 0xFFFFFF, TAnimationFiles::Texel(28, 0));
    EXPECT_EQ(SurfaceAt(a, 3, 7) & 0xFFFFFF, TAnimationFiles::Texel(31, 7));
    EXPECT_EQ(SurfaceAt(a, 4, 0), 0u);
    EXPECT_EQ(SurfaceAt(a, 7, 7), 0u);
}

TEST_F(AnimatedTextureTest, FrameTransformsApplyOnlyWithAnImageTransform)
{
    const char* body = "<framelist><frame x=\"0\" y=\"0\" w=\"4\" h=\"4\" xform=\"1 0 0 1 5 0\"/></framelist></sequence>";
    files.Write("plain.xml", std::string("<sequence><img name=\"strip.png\"/>") + body);
    files.Write("xf.xml", std::string("<sequence><img name=\"strip.png\" xform=\"1 0 0 1\"/>") + body);
    auto plain = TAnimatedTexture::Get("plain.xml", "", "");
    auto moved = TAnimatedTexture::Get("xf.xml", "", "");
    ASSERT_TRUE(plain && moved);
    InFrame([&] { plain->DrawSprite(TVector2{40, 40}, 1.0f, 1.0f, 0.0f, 0); });
    EXPECT_EQ(Drawn().left, 40);
    InFrame([&] {
        h.FillRect(0, 0, 800, 600, TColor{0, 0, 0, 0}, nullptr);
        moved->DrawSprite(TVector2{40, 40}, 1.0f, 1.0f, 0.0f, 0);
    });
    EXPECT_EQ(Drawn().left, 45);
}

} // namespace
