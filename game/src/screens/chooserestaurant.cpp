/*
 * Lets the player pick one of five restaurants by clicking its picture. The picture windows stay
 * hidden and serve as placed images: Draw paints them itself and adds the sparkle to the one that
 * holds the pointer. Mouse moves only store a position, which shows at the next timed redraw.
 * Pointer and pictures are compared in screen coordinates, so a local point has to be converted
 * before a hit test.
 */
#include "screens/chooserestaurant.h"

#include "bitmap.h"
#include "platform.h"

#include "app/gameapp.h"
#include "screens/fullscreenwindow.h"
#include "screens/screenwindows.h"

namespace {

TString PictureName(int number)
{
    return TString::FormatString("r%d", number);
}

// All four edges count as inside, so pictures that touch share a border. RestaurantAt gives a
// point on it to the lower number.
bool Holds(const TRect& rect, TIntPoint point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

}  // namespace

ChooseRestaurant::ChooseRestaurant()
{
    mSparkle.Load(TString(kSparkleFile), TString(), TString());
    mSparkle.Play(TString("DoAnim"), false);
}

ChooseRestaurant::~ChooseRestaurant() = default;

bool ChooseRestaurant::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void ChooseRestaurant::PostCreate()
{
    // Hidden windows keep their place and can still be found by name, which RestaurantAt and Draw
    // rely on.
    for (int i = 1; i <= kRestaurantCount; ++i)
        ShowNamed(this, PictureName(i).CStr(), false);
    StartWindowAnimation(kAnimationPeriodMs, true, true, false);
}

bool ChooseRestaurant::Animate()
{
    Invalidate();
    return true;
}

bool ChooseRestaurant::OnMouseMove(TIntPoint point)
{
    TIntPoint screen = LocalToScreen(point);
    mPointerX = screen.x;
    mPointerY = screen.y;
    return false;
}

int ChooseRestaurant::RestaurantAt(TIntPoint screenPoint)
{
    for (int i = 1; i <= kRestaurantCount; ++i) {
        TWindow* picture = FindNamed(this, PictureName(i).CStr());
        if (picture == nullptr) continue;
        TRect rect;
        picture->GetScreenRect(&rect);
        if (Holds(rect, screenPoint)) return i;
    }
    return 0;
}

bool ChooseRestaurant::OnMouseDown(TIntPoint point)
{
    int number = RestaurantAt(LocalToScreen(point));
    if (number == 0) return false;
    PushModalScript("scripts/choosedifficulty.lua");
    // Picture numbers start at 1 and the application's restaurant index at 0, so a click on r3
    // stores 2.
    if (TGameApp* app = TGameApp::Get()) app->SetCurrentRestaurant(number - 1);
    return true;
}

void ChooseRestaurant::Draw()
{
    TPlatform* platform = GetPlatform();
    for (int i = 1; i <= kRestaurantCount; ++i) {
        TBitmap* picture = FindNamedBitmap(this, PictureName(i).CStr());
        if (picture == nullptr) continue;
        picture->Draw();
        TRect rect;
        picture->GetScreenRect(&rect);
        // The stored pointer starts at (-1, -1), so a picture that lies within the screen has no
        // sparkle before the first mouse move.
        if (!Holds(rect, TIntPoint{mPointerX, mPointerY})) continue;
        if (platform == nullptr || !platform->Begin2d()) continue;
        // The sparkle is centred: edges at 100 and 180 give 100 + 80 / 2 = 140.
        float x = static_cast<float>(rect.left + (rect.right - rect.left) / 2);
        float y = static_cast<float>(rect.top + (rect.bottom - rect.top) / 2);
        mSparkle.Draw(x, y, 1.0f, 1.0f, 0.0f, 0);
        platform->End2d();
    }
}

bool ChooseRestaurant::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}
