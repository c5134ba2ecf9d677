// Textures and their surfaces: cache keys, file naming and options, alpha decisions, masks,
// sizes, pixel packing, restore after a display change.
#include "texture.h"

#include <gtest/gtest.h>

#include "imagefixtures.h"
#include "platform/display/dxtexturedata.h"

namespace {

struct TextureTest : ::testing::Test {
    fixtures::TTempFolder folder;
    fixtures::TDisplayFixture display;

    void SetUp() override { display.env.folder = folder.Path(); }
    static TDxTextureData& Data(const std::shared_ptr<TTexture>& t) { return *static_cast<TDxTextureData*>(t->mData); }
};

TEST_F(TextureTest, CacheKeysShareOrSeparateRequests)
{
    folder.Write("pic.png", fixtures::RgbaPng(2, 2, {0x80FFFFFFu, 0xFF000000u, 0, 0}));
    const auto a = TTexture::Get("pic.png", 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(TTexture::Get("pic.png", 0), a);
    // "no alpha" has a key of its own, so it never hands out a texture whose file chose alpha.
    const auto opaque = TTexture::Get("pic.png", kGetNoAlpha);
    ASSERT_TRUE(opaque);
    EXPECT_NE(opaque, a);
    EXPECT_TRUE(Data(a).mFlags & kTextureAlpha);
    EXPECT_FALSE(Data(opaque).mFlags & kTextureAlpha);
    const auto mipAlpha = TTexture::Get("pic.png", kGetAlpha | kGetMipmaps);
    EXPECT_EQ(GetAssetRegistry()->Find("pic.png:a:m:tex"), mipAlpha);
    EXPECT_EQ(Data(mipAlpha).mSurface->MipCount(), 2);
    EXPECT_EQ(Data(a).mSurface->MipCount(), 1);
    const auto masked = TTexture::GetMasked("pic.png", "pic.png", 0);
    EXPECT_EQ(GetAssetRegistry()->Find("pic.png:pic.png:tex"), masked);
    const auto simple = TTexture::GetSimple("pic.png");
    EXPECT_EQ(GetAssetRegistry()->Find("pic.png:s:tex"), simple);
    EXPECT_TRUE(simple->IsSimple());
    // Blank textures of one size are distinct and unregister themselves.
    auto b1 = TTexture::Create(8, 8, false), b2 = TTexture::Create(8, 8, false);
    ASSERT_TRUE(b1 && b2);
    EXPECT_NE(b1->GetBlankKey(), b2->GetBlankKey());
    const TString key = b1->GetBlankKey();
    EXPECT_EQ(GetAssetRegistry()->Find(key), b1);
    b1.reset();
    EXPECT_FALSE(GetAssetRegistry()->Find(key));
}

TEST_F(TextureTest, DroppedTextureIsLoadedAgain)
{
    folder.Write("again.png", fixtures::SolidRgbPng(2, 2, 0x102030u));
    std::weak_ptr<TTexture> first = TTexture::Get("again.png", 0);
    EXPECT_TRUE(first.expired());  // nobody held it
    auto held = TTexture::Get("again.png", 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetWidth(), 2);
    EXPECT_FALSE(TTexture::Get("missing.png", 0));
}

TEST_F(TextureTest, NamesWithoutExtensionTryJpegThenPng)
{
    folder.Write("both.jpg", fixtures::SolidJpeg(4, 4, 0xFF0000u));
    folder.Write("both.png", fixtures::SolidRgbPng(3, 3, 0x00FF00u));
    folder.Write("onlypng.png", fixtures::SolidRgbPng(5, 5, 0x0000FFu));
    const auto both = TTexture::Get("both", 0);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->GetWidth(), 4);
    EXPECT_STREQ(both->mData->mColorFile.CStr(), "both.jpg");
    const auto png = TTexture::Get("onlypng", 0);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetWidth(), 5);
    // Options after '?' set flags and are cut from the name; the stored name keeps them.
    const auto slow = TTexture::Get("onlypng.png?slow,simple", 0);
    ASSERT_TRUE(slow);
    EXPECT_EQ(Data(slow).mFlags & (kTextureSlow | kTextureSimple), kTextureSlow | kTextureSimple);
    EXPECT_STREQ(slow->mData->mColorFile.CStr(), "onlypng.png?slow,simple");
    EXPECT_FALSE(TTexture::Get("nothing", 0));
    // Only the last '?' starts the options: a name full of them is looked up a bounded number of
    // times (cutting again at every earlier '?' doubled the work with each one).
    EXPECT_FALSE(TTexture::Get("q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q?q", 0));
}

TEST_F(TextureTest, SurfaceIsPaddedToPowersOfTwo)
{
    folder.Write("wide.png", fixtures::SolidRgbPng(100, 50, 0x112233u));
    const auto t = TTexture::Get("wide.png", 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 100);
    EXPECT_EQ(t->GetHeight(), 50);
    EXPECT_EQ(Data(t).mSurfaceWidth, 128);
    EXPECT_EQ(Data(t).mSurfaceHeight, 64);
    // The edge repeats once into the padding (filtered drawing reads it); beyond stays empty.
    const sys::TSurface& surface = *Data(t).mSurface;
    EXPECT_EQ(surface.GetPixel(100, 10) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(surface.GetPixel(40, 50) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(surface.GetPixel(100, 50) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(surface.GetPixel(101, 10) & 0xFFFFFFu, 0u);
    display.handler.mData->mSquareTexturesOnly = true;
    const auto square = TTexture::Get("wide.png", kGetNoAlpha);
    ASSERT_TRUE(square);
    EXPECT_EQ(Data(square).mSurfaceHeight, 128);
    EXPECT_EQ(square->GetWidth(), 100);
    EXPECT_FALSE(TTexture::Create(sys::kMaxSurfaceSide + 1, 2, false));
}

TEST_F(TextureTest, MaskGivesAlphaOnlyWhenThePaddedSidesMatch)
{
    folder.Write("colour.png", fixtures::SolidRgbPng(4, 4, 0x808080u));
    folder.Write("mask.png", fixtures::SolidRgbPng(3, 3, 0x400000u));  // red 0x40 becomes the alpha
    folder.Write("bigmask.png", fixtures::SolidRgbPng(16, 16, 0x400000u));
    const auto masked = TTexture::GetMasked("colour.png", "mask.png", 0);
    ASSERT_TRUE(masked);
    EXPECT_EQ(Data(masked).mSurface->Row(1)[1], 0x40808080u);
    const auto ignored = TTexture::GetMasked("colour.png", "bigmask.png", 0);
    ASSERT_TRUE(ignored);
    EXPECT_EQ(Data(ignored).mSurface->Row(1)[1], 0xFF808080u);
    EXPECT_STREQ(masked->GetName().CStr(), "colour.png.mask.png");
}

TEST_F(TextureTest, PixelPacking)
{
    sys::TPixelFormatDesc r5g6b5{16, 0, 0xF800u, 0x07E0u, 0x001Fu, false};
    EXPECT_EQ(PackPixel(r5g6b5, 0, 128, 255, 0, false), (31u << 11) | (32u << 5));
    sys::TPixelFormatDesc a4r4g4b4{16, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu, true};
    EXPECT_EQ(PackPixel(a4r4g4b4, 0xFF, 0x00, 0x80, 0x40, true), 0x480Fu);
    EXPECT_EQ(PackPixel(a4r4g4b4, 0xFF, 0x00, 0x80, 0x40, false), 0xF80Fu);
    const sys::TPixelFormatDesc argb = sys::DescribeFormat(sys::TPixelFormat::kArgb8888);
    EXPECT_EQ(PackPixel(argb, 0x33, 0x22, 0x11, 0x80, true), 0x80112233u);
}

TEST_F(TextureTest, RestoreRebuildsSurfacesAfterRelease)
{
    folder.Write("file.png", fixtures::SolidRgbPng(2, 2, 0xABCDEFu));
    const auto loaded = TTexture::Get("file.png", 0);
    const auto blank = TTexture::Create(4, 4, true);
    ASSERT_TRUE(loaded && blank);
    Data(blank).mSurface->Row(2)[3] = 0x12345678u;
    GetAssetRegistry()->ReleaseAll();
    EXPECT_FALSE(Data(loaded).mSurface);
    EXPECT_FALSE(Data(blank).mSurface);
    GetAssetRegistry()->RestoreAll();
    ASSERT_TRUE(Data(loaded).mSurface);
    EXPECT_EQ(Data(loaded).mSurface->Row(1)[1], 0xFFABCDEFu);
    ASSERT_TRUE(Data(blank).mSurface);
    EXPECT_EQ(Data(blank).mSurface->Row(2)[3], 0x12345678u);  // blank textures keep their pixels
    // A lost surface is brought back and cleared.
    Data(blank).mSurface->MarkLost();
    blank->Clear();
    EXPECT_FALSE(Data(blank).mSurface->IsLost());
    EXPECT_EQ(Data(blank).mSurface->Row(2)[3], 0u);
    // A file that went away: the restore fails and asks the display for another one.
    std::filesystem::remove(folder.Path() + "file.png");
    loaded->ReleaseDeviceObjects();
    EXPECT_FALSE(loaded->mData->Restore());
    EXPECT_FALSE(display.handler.IsReady());
}

} // namespace
