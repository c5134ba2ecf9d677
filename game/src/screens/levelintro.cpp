/*
 * Fills the level's intro panel with the texts for its kind of level, plays a sound, and slides
 * the panel out when the player presses the play button. SetTexts needs the layout to exist, as it
 * finds its windows by name.
 */
#include "screens/levelintro.h"

#include "sound.h"

#include "app/gameapp.h"
#include "screens/fullscreenwindow.h"
#include "screens/screenwindows.h"
#include "screens/windowslidetask.h"

LevelIntro::LevelIntro() : mSound(TSound::Get(TString(kDinerSoundName), true, kSoundGroupEffects)) {}

LevelIntro::~LevelIntro() = default;

bool LevelIntro::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void LevelIntro::Draw() {}

bool LevelIntro::OnMessage(TMessage* message)
{
    // Once the slide has begun, further presses are ignored, so a second one cannot start another
    // slide on the same panel.
    if (mClosing) return false;
    if (message == nullptr || message->GetType() != kButtonPress) return false;
    if (!(message->GetText() == TString("letsplay"))) return false;
    mClosing = true;
    if (TWindow* background = FindNamed(this, "introbackground"))
        StartWindowSlide(background, TWindowSlideTask::kSlideOut);
    return true;
}

bool LevelIntro::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}

void LevelIntro::SetTexts(bool endless, const TString& description, int goal, int expertGoal)
{
    // Each kind of level hides the other's texts. An endless level ignores the description and
    // both goals.
    if (endless) {
        ShowNamed(this, "careerintro", false);
        ShowNamed(this, "goal", false);
        ShowNamed(this, "expert", false);
    } else {
        ShowNamed(this, "endlessshiftintro", false);
        SetNamedText(this, "careerintro", description);
        SetNamedText(this, "goal", GameString("introgoal", TString::FormatString("%d", goal)));
        SetNamedText(this, "expert", GameString("introexpert", TString::FormatString("%d", expertGoal)));
    }
    if (mSound) mSound->Play(false);
}
