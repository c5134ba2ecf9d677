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
    // The background, then the frames from the last down to the state. On the whole screen
    // over an opaque background that covers it, the picture is composed once into a texture
    // and copied; it is composed again only when the frames drawn or the device change.
    void Draw();
    // Draws every layer straight onto the target, whatever it did before.
    void DrawLayers();
    // Off, Draw always draws the layers (the reference the composed picture must equal).
    static void EnableComposite(bool on);
    // Times the picture was composed (tests see that it is not composed every frame).
    int GetComposeCount() const { return mComposeCount; }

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

    // The composed picture can stand for the layers: whole screen, no display scale, and an
    // opaque background over all of it.
    bool CanCompose() const;
    // The composed picture of the frames drawn now, composed when it is not yet; null when it
    // cannot be drawn now.
    TTexture* Compose();
    // The first frame index drawn for the state (the frame count when none is).
    int FirstDrawnFrame() const;

    int mState = 0;
    std::shared_ptr<TTexture> mBackground;
    int mFrameCount = 0;
    float mRegX = 0.0f;
    float mRegY = 0.0f;
    std::vector<std::shared_ptr<TTexture>> mFrames;
    std::vector<TRegPoint> mFrameRegs;

    // A composed picture and what it shows: the first frame drawn (-1 for nothing yet) and the
    // texture's device generation then.
    struct TComposite {
        std::shared_ptr<TTexture> texture;
        int from = -1;
        uint32_t generation = 0;
    };
    // The reveal of a new look blinks between two looks: both stay composed.
    static constexpr int kComposites = 2;
    TComposite mComposites[kComposites];
    int mLastComposite = 0;  // the one drawn last
    int mComposeCount = 0;
};
