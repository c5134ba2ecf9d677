/*
 * Steps the change between levels, and judges when a career level is over, on state that the
 * caller owns. StepPhase runs the step of the current phase, which advances the timer, drives the
 * host and enters the next phase once its time is up. A level change goes through fade out, fade
 * in, new look, dim, intro and brighten back to playing; a restart goes from fade in straight to
 * the intro.
 */
#include "sim/levelphases.h"

#include <algorithm>

namespace {
void Enter(TPhaseState& state, int phase)
{
    state.phase = phase;
    state.timer = 0.0f;
}

void StepFadeOut(TPhaseState& state, float dt, TPhaseHost& host)
{
    host.ResumeLevel();
    state.timer += dt;
    host.SetFade(std::min(state.timer, 1.0f));
    if (state.timer <= kFadeOutTime)
        return;
    // The state already reads fade-in when the host is told to switch levels.
    Enter(state, kPhaseFadeIn);
    host.SwitchLevel(state.restarting);
}

void StepFadeIn(TPhaseState& state, float dt, TPhaseHost& host)
{
    state.timer += dt;
    const float limit = state.restarting ? kRestartFadeInLimit : kFadeInLimit;
    host.SetFade(state.restarting ? 1.0f - state.timer : 1.0f - std::min(state.timer, 1.0f));
    if (state.timer <= limit)
        return;
    if (state.restarting) {
        Enter(state, kPhaseIntro);
        host.SetFade(kDimmedFade);
        host.ShowLevelIntro();
        return;
    }
    Enter(state, kPhaseNewLook);
}

void StepNewLook(TPhaseState& state, float dt, TPhaseHost& host)
{
    state.timer += dt;
    host.SetFade(0.0f);
    // The truncated product grows by one every 1 / kNewLookBlinkRate seconds, and its odd values
    // show the new look.
    state.blink = static_cast<int>(state.timer * kNewLookBlinkRate) % 2 != 0;
    host.ShowNewLook(state.blink);
    if (state.timer <= kNewLookTime)
        return;
    // The blinking may stop on the old look, so the new one is set for good.
    host.ShowNewLook(true);
    Enter(state, kPhaseDim);
}

void StepDim(TPhaseState& state, float dt, TPhaseHost& host)
{
    state.timer += dt;
    host.SetFade(state.timer);
    if (state.timer <= kDimTime)
        return;
    host.SetFade(kDimmedFade);
    Enter(state, kPhaseIntro);
    host.ShowLevelIntro();
}

void StepBrighten(TPhaseState& state, float dt, TPhaseHost& host)
{
    state.timer += dt;
    host.SetFade(kDimmedFade - state.timer);
    if (state.timer <= kBrightenTime)
        return;
    host.SetFade(0.0f);
    Enter(state, kPhasePlaying);
    // The flag has to last until here, since both the switch and the fade in depend on it.
    state.restarting = false;
}
}  // namespace

void StepPhase(TPhaseState& state, float dt, TPhaseHost& host)
{
    switch (state.phase) {
    case kPhasePlaying:
        host.SetFade(0.0f);
        host.Play(dt);
        break;
    case kPhaseFadeOut:
        StepFadeOut(state, dt, host);
        break;
    case kPhaseFadeIn:
        StepFadeIn(state, dt, host);
        break;
    case kPhaseNewLook:
        StepNewLook(state, dt, host);
        break;
    case kPhaseDim:
        StepDim(state, dt, host);
        break;
    case kPhaseIntro:
        // The intro has no timer: the first step taken in it leaves it, so it lasts as long as the
        // caller takes no steps.
        Enter(state, kPhaseBrighten);
        break;
    case kPhaseBrighten:
        StepBrighten(state, dt, host);
        break;
    default:
        break;
    }
}

bool AdvanceCareerLevelEnd(TLevelEndState& state, float dt, const TLevelEndView& view)
{
    if (!view.queueEmpty) {
        state.idleTime = 0.0f;
        return false;
    }
    if (state.closingSignX < kClosingSignEnd)
        state.closingSignX = std::min(state.closingSignX + dt * kClosingSignSpeed, kClosingSignEnd);
    if (view.busy) {
        state.idleTime = 0.0f;
        return false;
    }
    // Idle time goes on counting during a tutorial, so the level may end on the first step after
    // it.
    state.idleTime += dt;
    if (view.tutorialActive)
        return false;
    return state.idleTime > view.closingTime || (view.clean && state.idleTime > kCleanCloseTime);
}

float ClockHandAngle(float played, float queueTime)
{
    if (queueTime <= 0.0f)
        return 0.0f;
    // Truncating to whole steps makes the hand jump instead of glide, and the cap stops it at the
    // full sweep.
    const int step = static_cast<int>(std::min(played / queueTime, 1.0f) * kClockSteps);
    return static_cast<float>(step) * kClockStepFraction * kClockHandSweep;
}

bool FlashPosition(float t, float* y)
{
    // Outside the flash *y is left unwritten. After the blinking it moves linearly towards 0: a
    // quarter of a second later it is half of kFlashY.
    if (t <= 0.0f || t >= kFlashRiseEnd)
        return false;
    if (t < kFlashBlinkTime) {
        *y = kFlashY;
        return static_cast<int>(t * kFlashBlinkRate) % 2 == 0;
    }
    *y = (1.0f - (t - kFlashBlinkTime) * 2.0f) * kFlashY;
    return true;
}
