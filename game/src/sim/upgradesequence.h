// The restaurant's look: a background picture with numbered overlays (from upgrades.xml) that
// hide what has not been upgraded yet; frames from the state on are drawn.
#pragma once
#include <memory>
#include <vector>

#include "tstring.h"

class TTexture;

constexpr char kUpgradesFile[] = "upgrades.xml";

class TUpgradeSequence {
public:
    static constexpr float kScale = 1.67f;
    static constexpr float kCentreX = 400.0f;
    static constexpr float kCentreY = 300.0f;

    TUpgradeSequence();
    virtual ~TUpgradeSequence();

    // Loads the background and the frames of folder (ending in '/'); state back to 0.
    void Load(const TString& folder);
    // The background, then the frames from the last down to the state.
    void Draw();

    void SetState(int state) { mState = state; }
    int GetState() const { return mState; }
    int GetFrameCount() const { return mFrameCount; }
    float GetFrameRegX(int index) const { return mFrameRegs[index].x; }
    float GetFrameRegY(int index) const { return mFrameRegs[index].y; }
    bool HasFrameImage(int index) const { return mFrames[index] != nullptr; }
    float GetRegX() const { return mRegX; }
    float GetRegY() const { return mRegY; }

private:
    struct TRegPoint {
        float x = 0.0f;
        float y = 0.0f;
    };

    int mState = 0;
    std::shared_ptr<TTexture> mBackground;
    int mFrameCount = 0;
    float mRegX = 0.0f;
    float mRegY = 0.0f;
    std::vector<std::shared_ptr<TTexture>> mFrames;
    std::vector<TRegPoint> mFrameRegs;
};
