/*
 * Loads the upgrade animation once at construction and draws it at a fixed place while its player
 * is playing.
 */
#include "screens/upgradeanim.h"

#include "platform.h"

UpgradeAnim::UpgradeAnim()
{
    mPlayer.Load(TString(kUpgradeAnimFile), TString(), TString());
}

UpgradeAnim::~UpgradeAnim() = default;

bool UpgradeAnim::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void UpgradeAnim::Draw()
{
    if (!mPlayer.IsPlaying()) return;
    TPlatform* platform = GetPlatform();
    // End2d is called only after a Begin2d that succeeded.
    if (platform == nullptr || !platform->Begin2d()) return;
    mPlayer.Draw(kDrawX, kDrawY, 1.0f, 1.0f, 0.0f, 0);
    platform->End2d();
}
