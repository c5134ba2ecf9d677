/*
 * Drives the level screen's phase machine, the career closing rule and two time formulas with
 * fixed time steps. StepPhase keeps its progress in a TPhaseState and acts on the screen through
 * TPhaseHost, so a recording host shows what was asked and in which order. A level change runs
 * through fade-out, fade-in, new look, dim, intro and brighten to playing, while a restart goes
 * from fade-in straight to the intro. AdvanceCareerLevelEnd likewise keeps its progress in a state
 * object and returns true when the level is to end.
 */
#include "sim/levelphases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Records what the phase machine asks of the level screen.
class TRecordingHost : public TPhaseHost {
public:
    void SetFade(float alpha) override { fade = alpha; }
    void ResumeLevel() override { ++resumes; }
    void SwitchLevel(bool restarting) override { events.push_back(restarting ? "restart" : "next"); }
    void ShowNewLook(bool newLook) override { looks.push_back(newLook); }
    void ShowLevelIntro() override { events.push_back("intro"); }
    void Play(float) override { ++plays; }

    // Starts at a value that shows whether SetFade has been called at all.
    float fade = -1.0f;
    int resumes = 0;
    int plays = 0;
    // Level switches and intros share one list, so that their order can be checked.
    std::vector<std::string> events;
    std::vector<bool> looks;
};

// Ticks until the phase changes (at most a minute of game time); returns the ticks taken.
int RunPhase(TPhaseState& state, TRecordingHost& host, float dt)
{
    const int start = state.phase;
    int ticks = 0;
    // The cap keeps a phase that does not end from hanging the test; the caller's next phase check
    // then fails.
    while (state.phase == start && ticks < 3600) {
        StepPhase(state, dt, host);
        ++ticks;
    }
    return ticks;
}
}  // namespace

TEST(LevelPhases, NextLevelFadesRevealsTheNewLookDimsAndShowsTheIntro)
{
    TRecordingHost host;
    TPhaseState state;
    state.phase = kPhaseFadeOut;
    const float dt = 0.05f;

    RunPhase(state, host, dt);
    EXPECT_EQ(state.phase, kPhaseFadeIn);
    EXPECT_EQ(host.events, std::vector<std::string>{"next"});
    EXPECT_GT(host.resumes, 0);

    RunPhase(state, host, dt);
    EXPECT_EQ(state.phase, kPhaseNewLook);
    RunPhase(state, host, dt);
    EXPECT_EQ(state.phase, kPhaseDim);
    EXPECT_TRUE(host.looks.back()) << "the reveal ends on the new look";
    RunPhase(state, host, dt);
    EXPECT_EQ(state.phase, kPhaseIntro);
    EXPECT_FLOAT_EQ(host.fade, kDimmedFade);
    EXPECT_EQ(host.events.back(), "intro");

    StepPhase(state, dt, host);
    EXPECT_EQ(state.phase, kPhaseBrighten);
    RunPhase(state, host, dt);
    EXPECT_EQ(state.phase, kPhasePlaying);
    EXPECT_FLOAT_EQ(host.fade, 0.0f);
    StepPhase(state, dt, host);
    // Exactly 1: none of the earlier steps, not even the one that entered the playing phase, ran
    // the game.
    EXPECT_EQ(host.plays, 1);
}

TEST(LevelPhases, RestartFadesInOnlyToHalfAndSkipsTheReveal)
{
    TRecordingHost host;
    TPhaseState state;
    state.phase = kPhaseFadeOut;
    state.restarting = true;
    RunPhase(state, host, 0.05f);
    // The fade-in stops at kDimmedFade, so the intro can follow without a dimming phase.
    RunPhase(state, host, 0.05f);
    EXPECT_EQ(state.phase, kPhaseIntro);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(host.events, (std::vector<std::string>{"restart", "intro"}));
    EXPECT_TRUE(host.looks.empty());
    EXPECT_FLOAT_EQ(host.fade, kDimmedFade);
    StepPhase(state, 0.05f, host);
    RunPhase(state, host, 0.05f);
    EXPECT_EQ(state.phase, kPhasePlaying);
    // A flag left set would make the next level change ask SwitchLevel for a restart.
    EXPECT_FALSE(state.restarting);
}

TEST(LevelPhases, TheRevealAlternatesTheLooksEveryFifthOfASecond)
{
    TRecordingHost host;
    TPhaseState state;
    state.phase = kPhaseNewLook;
    // Half of a fifth per step, so a look lasts two steps. The first lasts only one, because the
    // timer advances before the look is chosen.
    const float dt = 0.1f;
    for (int i = 0; i < 10; ++i)
        StepPhase(state, dt, host);
    // Timer 0.1 .. 1.0: whole fifths 0,1,1,2,2,3,3,4,4,5.
    const std::vector<bool> expected = {false, true, true, false, false, true, true, false, false, true};
    // Odd fifths show the new look, so the last step, at 1.0, ends on it.
    EXPECT_EQ(host.looks, expected);
}

TEST(LevelPhases, ALevelOverStandsStillAndAStoppedClockMovesNothing)
{
    TRecordingHost host;
    TPhaseState over;
    over.phase = kPhaseOver;
    StepPhase(over, 1.0f, host);
    EXPECT_EQ(over.phase, kPhaseOver);
    EXPECT_FLOAT_EQ(host.fade, -1.0f);

    TPhaseState brighten;
    brighten.phase = kPhaseBrighten;
    for (int i = 0; i < 100; ++i)
        StepPhase(brighten, 0.0f, host);
    EXPECT_EQ(brighten.phase, kPhaseBrighten) << "the intro must resume the clock before play starts";
}

TEST(CareerLevelEnd, ClosesOnlyOnceTheQueueIsDoneAndTheRoomIsEmpty)
{
    TLevelEndState state;
    TLevelEndView view;
    view.queueEmpty = false;
    // For 50 s groups are still due, and neither the sign nor the idle time may start.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(AdvanceCareerLevelEnd(state, 0.5f, view));
    EXPECT_FLOAT_EQ(state.closingSignX, kClosingSignStart);
    EXPECT_FLOAT_EQ(state.idleTime, 0.0f);

    view.queueEmpty = true;
    view.busy = true;
    EXPECT_FALSE(AdvanceCareerLevelEnd(state, 0.5f, view));
    // 100 in half a second: the sign moves at 200 a second.
    EXPECT_FLOAT_EQ(state.closingSignX, kClosingSignStart + 100.0f);
    EXPECT_FALSE(AdvanceCareerLevelEnd(state, 0.5f, view));
    EXPECT_FLOAT_EQ(state.closingSignX, kClosingSignEnd);
    // A busy room does not stop the sign, but it keeps idle time from counting.
    EXPECT_FLOAT_EQ(state.idleTime, 0.0f);
}

TEST(CareerLevelEnd, ADirtyRoomWaitsForTheClosingTimeAndACleanOneForASecond)
{
    struct Case {
        bool clean;
        bool tutorial;
        float endsAfter;  // seconds idle; 0: never within a minute
    };
    // A clean room shortens the wait from 10 s to 1 s; an active tutorial holds off the end
    // whether the room is clean or not.
    const Case cases[] = {{false, false, 10.0f}, {true, false, 1.0f}, {true, true, 0.0f}, {false, true, 0.0f}};
    for (const Case& c : cases) {
        TLevelEndState state;
        TLevelEndView view;
        view.queueEmpty = true;
        view.clean = c.clean;
        view.tutorialActive = c.tutorial;
        float idle = 0.0f;
        bool ended = false;
        while (!ended && idle < 60.0f) {
            // Quarters are exact in binary, so idle adds up without rounding error.
            ended = AdvanceCareerLevelEnd(state, 0.25f, view);
            idle += 0.25f;
        }
        if (c.endsAfter == 0.0f) {
            EXPECT_FALSE(ended) << "clean " << c.clean;
        } else {
            EXPECT_TRUE(ended);
            // The end comes one tick after the limit is reached: at 1.25 s for the clean room and
            // 10.25 s for the dirty one.
            EXPECT_NEAR(idle, c.endsAfter + 0.25f, 0.01f) << "clean " << c.clean;
        }
    }
}

TEST(LevelScreenTime, TheClockHandTurnsInTwelveStepsAndStopsAtTheEnd)
{
    // A length of 0 must not lead to a division by zero; the hand stays at its start.
    EXPECT_FLOAT_EQ(ClockHandAngle(5.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ClockHandAngle(0.0f, 120.0f), 0.0f);
    // Twelve steps over 120 s are 10 s each, so at 9.9 s the hand has not moved yet.
    EXPECT_FLOAT_EQ(ClockHandAngle(9.9f, 120.0f), 0.0f);
    EXPECT_FLOAT_EQ(ClockHandAngle(10.0f, 120.0f), kClockStepFraction * kClockHandSweep);
    EXPECT_LT(ClockHandAngle(119.0f, 120.0f), 0.0f);
    // The sweep is negative, so the later time has the smaller angle.
    EXPECT_GT(ClockHandAngle(119.0f, 120.0f), ClockHandAngle(120.0f, 120.0f));
    EXPECT_FLOAT_EQ(ClockHandAngle(120.0f, 120.0f), ClockHandAngle(500.0f, 120.0f));
    EXPECT_NEAR(ClockHandAngle(120.0f, 120.0f), kClockHandSweep, 1e-5f);
}

TEST(LevelScreenTime, AGoalFlashBlinksThenRisesAndGoes)
{
    float y = -1.0f;
    // The result tells whether the flash is visible, and y receives its height: blinked off at 0.3
    // s, at 100 by 1.75 s, gone at 2 s.
    EXPECT_FALSE(FlashPosition(0.0f, &y));
    EXPECT_TRUE(FlashPosition(0.1f, &y));
    EXPECT_FLOAT_EQ(y, kFlashY);
    EXPECT_FALSE(FlashPosition(0.3f, &y));
    EXPECT_TRUE(FlashPosition(1.75f, &y));
    EXPECT_FLOAT_EQ(y, 100.0f);
    EXPECT_FALSE(FlashPosition(2.0f, &y));
}
