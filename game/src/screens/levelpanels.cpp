/*
 * Connects the level to its two panels. Opening the intro pushes a modal window, fills in the
 * texts and starts the slide; filling the level-over panel hands the counts and the outcome to a
 * panel that a script has already built. Both find the panel by name and check its class before
 * casting, so a script without it is tolerated.
 */
#include "screens/levelpanels.h"

#include "modalwindow.h"

#include "screens/levelintro.h"
#include "screens/levelover.h"
#include "screens/screenwindows.h"
#include "screens/windowslidetask.h"
#include "sim/level.h"

namespace {

TString Number(int value)
{
    return TString::FormatString("%d", value);
}

}  // namespace

TModalWindow* OpenLevelIntro(bool tutorialActive, const TLevel& level)
{
    TModalWindow* modal = PushModalScript(tutorialActive ? "scripts/tutorialintro.lua" : "scripts/levelintro.lua");
    if (modal == nullptr) return nullptr;
    TWindow* found = FindNamed(modal, "levelintrowin");
    if (found != nullptr && found->IsKindOf(LevelIntro::ClassId())) {
        auto* intro = static_cast<LevelIntro*>(found);
        if (level.GetMode() == kLevelModeEndless) {
            // The empty text and zero goals are placeholders, as endless mode keeps the script's
            // own text.
            intro->SetTexts(true, TString(), 0, 0);
        } else {
            intro->SetTexts(false, level.GetIntroText(), level.GetGoal(), level.GetExpertGoal());
        }
    }
    StartWindowSlide(FindNamed(modal, "introbackground"), TWindowSlideTask::kSlideIn);
    return modal;
}

void FillLevelOverPanel(TWindow* modal, const TLevel& level, const TLevelResult& result, bool passed, bool gameOver)
{
    TWindow* found = FindNamed(modal, "leveloverwin");
    if (found == nullptr || !found->IsKindOf(LevelOver::ClassId())) return;
    auto* panel = static_cast<LevelOver*>(found);
    panel->SetValues(Number(result.served), Number(result.lost), level.GetLevelTitleText(), Number(result.levelScore),
                     Number(result.score));
    if (level.GetMode() == kLevelModeEndless) {
        panel->SetResult(passed, gameOver, true);
        panel->SetExpert(false);
        panel->SetInfo(gameOver ? GameString("gameover") : TString());
    } else {
        panel->SetResult(passed, gameOver, false);
        // Reaching the expert goal exactly is enough, and it is the level's own score that counts,
        // not the running total.
        panel->SetExpert(result.levelScore >= level.GetExpertGoal());
        panel->SetInfo(level.GetResultText(passed));
    }
    // A failed level leaves the napkin as the script made it.
    if (passed) panel->SetDoodle(level.GetDoodle());
}
