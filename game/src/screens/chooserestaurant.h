// The restaurant chooser: five pictures with a sparkle under the pointer; a click stores the
// restaurant and opens the difficulty choice.
#pragma once
#include "animation.h"
#include "window.h"

constexpr char kSparkleFile[] = "ui/restaurantsparkle.xml";

class ChooseRestaurant : public TWindow {
public:
    static constexpr int kRestaurantCount = 5;
    static constexpr int32_t kAnimationPeriodMs = 16;

    ChooseRestaurant();
    ~ChooseRestaurant() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new ChooseRestaurant(); }
    static TClassId ClassId() { return ClassIdOf(&ChooseRestaurant::CreateInstance); }

    // Hides the pictures (this window draws them) and starts redrawing every 16 ms.
    void PostCreate() override;
    void Draw() override;
    bool Animate() override;
    // Picks the restaurant under the point; false between the pictures.
    bool OnMouseDown(TIntPoint point) override;
    // Remembers the pointer; never consumes the move.
    bool OnMouseMove(TIntPoint point) override;
    bool AddDirtyRect(TRect* rect) override;

    // The picture "r1" to "r5" (1-based) whose screen rectangle holds the screen point, or 0.
    int RestaurantAt(TIntPoint screenPoint);

private:
    TAnimationPlayer mSparkle;
    int mPointerX = -1;
    int mPointerY = -1;
};
