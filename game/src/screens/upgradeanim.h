// The small animation played when an endless sub-level goal is reached.
#pragma once
#include "animation.h"
#include "window.h"

constexpr char kUpgradeAnimFile[] = "ui/upgradeanim.xml";

class UpgradeAnim : public TWindow {
public:
    static constexpr float kDrawX = 65.0f;
    static constexpr float kDrawY = 54.0f;

    UpgradeAnim();
    ~UpgradeAnim() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new UpgradeAnim(); }
    static TClassId ClassId() { return ClassIdOf(&UpgradeAnim::CreateInstance); }

    // The animation while it plays.
    void Draw() override;
    // The player the level screen starts "DoAnim" on.
    TAnimationPlayer& GetPlayer() { return mPlayer; }

private:
    TAnimationPlayer mPlayer;
};
