// The panel shown before a level: its description and goals, and the "letsplay" button that
// slides it out of sight.
#pragma once
#include <memory>

#include "tstring.h"
#include "window.h"

class TSound;

constexpr char kDinerSoundName[] = "audio/sfx/sfx_diner.ogg";

class LevelIntro : public TWindow {
public:
    LevelIntro();
    ~LevelIntro() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new LevelIntro(); }
    static TClassId ClassId() { return ClassIdOf(&LevelIntro::CreateInstance); }

    // Draws nothing itself: the script's children make the panel.
    void Draw() override;
    // "letsplay" pressed once: slides "introbackground" out (its end pops the intro's modal window).
    bool OnMessage(TMessage* message) override;
    bool AddDirtyRect(TRect* rect) override;

    // Endless levels keep the script's shift text; career levels show the description and goals.
    void SetTexts(bool endless, const TString& description, int goal, int expertGoal);
    bool IsClosing() const { return mClosing; }

private:
    bool mClosing = false;
    std::shared_ptr<TSound> mSound;
};
