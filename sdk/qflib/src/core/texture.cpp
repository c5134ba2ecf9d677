// Textures: the cache keys, the option flags and the 2D-bracket rule around the texture data.
#include "texture.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "debug.h"
#include "platform/display/displayenv.h"

namespace {

// Hands out one number per texture, atomically, so that two textures made at once on different
// threads still get different blank keys.
std::atomic<uint32_t> gNextSerial{1};

// A texture that failed is asked for again (it is not kept): the log names it once.
void LogFailedOnce(const TString& name)
{
    // The set is shared by all callers and lives as long as the program, so the lock must cover
    // both the lookup and the insertion.
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard<std::mutex> lock(mutex);
    // The second member of insert's result is true just for a name that was not in the set yet, so
    // repeats stay silent.
    if (logged.insert(name.CStr()).second)
        DebugLog("Texture %s: not loaded (missing or damaged)", name.CStr());
}

} // namespace

// Without a display handler there is nobody to create the texture data. The methods that use mData
// therefore test it first, and LoadCached and MakeBlank return null in that case.
TTexture::TTexture() : mSerial(gNextSerial.fetch_add(1))
{
    if (TDisplayHandler* handler = DisplayEnvironment().GetDisplayHandler())
        mData = handler->CreateTextureData();
}

bool TTexture::IsKindOf(TAssetClassId id) const
{
    return id == ClassId() || TAsset::IsKindOf(id);
}

TTexture::~TTexture()
{
    // A texture with no colour file may have been registered by MakeBlank under its blank key, so
    // that entry is dropped. This has to come before the delete, because the file name is read
    // from mData.
    if (mData && mData->mColorFile.IsEmpty())
        GetAssetRegistry()->Unregister(GetBlankKey());
    delete mData;
}

void TTexture::ReleaseDeviceObjects()
{
    // The generation rises here and again in Restore, before the surface is touched and even
    // without data, so a number remembered earlier no longer matches.
    ++mDeviceGeneration;
    if (mData)
        mData->ReleaseSurface();
}

void TTexture::Restore()
{
    ++mDeviceGeneration;
    if (mData)
        mData->Restore();
}

bool TTexture::IsOpaque() const
{
    return mData && mData->IsOpaque();
}

// The serial is written in hexadecimal: texture number 26 gets the key "1a:tex:r".
TString TTexture::GetBlankKey() const
{
    return TString::FormatString("%x:tex:r", mSerial);
}

// Tells a drawing method whether it may go on. The name passed in only selects the assertion text,
// and a name other than "DrawSprite" or "Draw" is reported as DrawFast. On false the caller
// returns without drawing.
bool TTexture::CheckIn2d(const char* what) const
{
    if (DisplayEnvironment().IsIn2d())
        return true;
    if (std::strcmp(what, "DrawSprite") == 0)
        ASSERT(!"Attempt to call TTexture::DrawSprite outside of Begin2d/End2d");
    else if (std::strcmp(what, "Draw") == 0)
        ASSERT(!"Attempt to call TTexture::Draw outside of Begin2d/End2d");
    else
        ASSERT(!"Attempt to call TTexture::DrawFast outside of Begin2d/End2d");
    return false;
}

void TTexture::DrawSprite(const TVector2* position, float alpha, float scale, float rotation, const TVector2* anchor,
                          int flip)
{
    // CheckIn2d comes last, so a texture without data or a call without a position returns quietly
    // instead of raising the assertion.
    if (!mData || !position || !CheckIn2d("DrawSprite"))
        return;
    mData->DrawSprite(*position, alpha, scale, rotation, anchor, flip, nullptr);
}

void TTexture::DrawSprite(TVector2 position, float alpha, float scale, float rotation, int flip)
{
    // The address is that of the by-value parameter, so it is valid only until this call returns.
    DrawSprite(&position, alpha, scale, rotation, nullptr, flip);
}

void TTexture::Draw(float x, float y, float alpha, float scale, const TRect* source)
{
    if (!mData || !CheckIn2d("Draw"))
        return;
    mData->Draw(x, y, alpha, scale, source);
}

// Copies without alpha or scale arguments, which is why the alpha flags have to fit. With a target
// that has data, both textures must agree on alpha; with no target, meaning the screen, the source
// must have none.
void TTexture::DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target)
{
    if (!mData || !CheckIn2d("DrawFast"))
        return;
    const bool sourceAlpha = (mData->mFlags & kTextureAlpha) != 0;
    if (target && target->mData) {
        const bool targetAlpha = (target->mData->mFlags & kTextureAlpha) != 0;
        ASSERT(sourceAlpha == targetAlpha && "Alpha of source and destination must match in DrawFast");
    } else if (!target) {
        ASSERT(!sourceAlpha && "DrawFast to the screen must be done from a surface without alpha.");
    }
    mData->DrawFast(x, y, source, target);
}

// Returns the texture registered under the key, or creates, registers and loads one. On a hit the
// flags and file names are ignored, so whatever changes the loaded result must be part of the key.
std::shared_ptr<TTexture> TTexture::LoadCached(const TString& key, uint8_t flags, const TString& name,
                                               const TString& maskName)
{
    if (std::shared_ptr<TTexture> found = GetAssetRegistry()->FindAs<TTexture>(key))
        return found;
    auto texture = std::make_shared<TTexture>();
    // Registered before loading: a texture that fails to load expires at once.
    GetAssetRegistry()->Register(key, texture);
    if (!texture->mData)
        return nullptr;
    // The flags are set before Load is called, and added to those the data already has rather than
    // replacing them.
    texture->mData->mFlags |= flags;
    if (!texture->mData->Load(name, maskName)) {
        LogFailedOnce(maskName.IsEmpty() ? name : name + TString(" with mask ") + maskName);
        return nullptr;
    }
    return texture;
}

// Translates request flags into data flags. kGetAlpha wins over kGetNoAlpha, and with neither of
// them the file decides about alpha. Flags of 0 thus give kTextureAlphaFromFile alone.
std::shared_ptr<TTexture> TTexture::Get(const TString& name, int flags)
{
    uint8_t dataFlags = 0;
    if (flags & kGetAlpha)
        dataFlags |= kTextureAlpha;
    else if (!(flags & kGetNoAlpha))
        dataFlags |= kTextureAlphaFromFile;
    if (flags & kGetMipmaps)
        dataFlags |= kTextureMipmaps;
    return LoadCached(TextureAssetKey(name, flags), dataFlags, name, TString());
}

std::shared_ptr<TTexture> TTexture::GetMasked(const TString& name, const TString& maskName, int flags)
{
    // The key joins both names and the mipmap choice: "a" masked by "b" with mipmaps becomes
    // "a:b:m:tex". The alpha request flags are left out because a masked texture has alpha in any
    // case.
    TString key = name + ':' + maskName;
    if (flags & kGetMipmaps)
        key += TString(":m");
    key += TString(":tex");
    const uint8_t dataFlags = kTextureAlpha | ((flags & kGetMipmaps) ? kTextureMipmaps : 0);
    return LoadCached(key, dataFlags, name, maskName);
}

std::shared_ptr<TTexture> TTexture::GetSimple(const TString& name)
{
    // The ":s" part keeps a simple texture apart from a masked or ordinary one of the same name,
    // since their data flags differ.
    return LoadCached(name + TString(":s:tex"), kTextureSimple | kTextureAlphaFromFile, name, TString());
}

// Makes a new texture on each call, with no lookup, because the key comes from the new texture's
// own serial. Returns null when there is no display handler or the surface cannot be created.
std::shared_ptr<TTexture> TTexture::MakeBlank(int width, int height, uint8_t flags)
{
    auto texture = std::make_shared<TTexture>();
    GetAssetRegistry()->Register(texture->GetBlankKey(), texture);
    if (!texture->mData)
        return nullptr;
    texture->mData->mFlags |= flags;
    if (!texture->mData->CreateSurface(width, height))
        return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha)
{
    return MakeBlank(width, height, alpha ? kTextureAlpha : 0);
}

std::shared_ptr<TTexture> TTexture::CreateRenderTarget(int width, int height)
{
    // Render targets are also marked simple, so IsSimple is true for them.
    return MakeBlank(width, height, kTextureRenderTarget | kTextureSimple);
}

int TTexture::GetWidth() const
{
    return mData ? mData->mWidth : 0;
}

int TTexture::GetHeight() const
{
    return mData ? mData->mHeight : 0;
}

void TTexture::Clear()
{
    if (mData)
        mData->Clear();
}

bool TTexture::IsSimple() const
{
    return mData && (mData->mFlags & kTextureSimple) != 0;
}

TString TTexture::GetName() const
{
    if (!mData)
        return TString();
    // The dot is added even when there is no alpha file, so "logo" alone gives "logo.".
    return mData->mColorFile + '.' + mData->mAlphaFile;
}

std::shared_ptr<TAsset> LoadTextureAsset(const TString& name)
{
    // Flags of 0 mean that the file decides about alpha and no mipmaps are requested.
    return TTexture::Get(name, 0);
}
