/*
 * Covers the screen with a stretched black texture whose strength the script sets through SetFade.
 * The stored alpha decides both whether the window is visible and how strongly Draw paints it.
 */
#include "screens/screenfade.h"

#include "platform.h"
#include "scriptbinding.h"
#include "texture.h"

#include "app/gamescript.h"
#include "screens/fullscreenwindow.h"
#include "sim/gamedraw.h"

ScreenFade::ScreenFade()
{
    mBlack = TTexture::Create(kFadeTextureSide, kFadeTextureSide, true);
    // Without a platform the texture stays unfilled and SetFade is not bound.
    TPlatform* platform = GetPlatform();
    if (platform == nullptr)
        return;
    if (mBlack)
        platform->FillRect(TRect{0, 0, kFadeTextureSide, kFadeTextureSide}, TColor{0.0f, 0.0f, 0.0f, 1.0f}, mBlack);
    if (lua_State* state = UiScriptState())
        LuaBindMember(state, "SetFade", this, &ScreenFade::SetFade);
}

ScreenFade::~ScreenFade()
{
    // The global was bound to this object's address, so it has to be released before the object is
    // gone.
    LuaUnbindGlobalOf(UiScriptState(), "SetFade", this);
}

TClassId ScreenFade::ClassId()
{
    return ClassIdOf(&ScreenFade::CreateInstance);
}

bool ScreenFade::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

void ScreenFade::SetFade(float alpha)
{
    mAlpha = alpha;
    SetVisible(alpha > 0.0f);
}

void ScreenFade::Draw()
{
    if (mAlpha <= 0.0f || !mBlack)
        return;
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    // The texture is opaque black, so mAlpha alone sets the darkness. Centred and scaled, it spans
    // 800 x 800.
    mBlack->DrawSprite(TVector2{kScreenWidth / 2.0f, kScreenHeight / 2.0f}, mAlpha, kFadeScale, 0.0f, 0);
}

bool ScreenFade::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}
