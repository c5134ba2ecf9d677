// Animations: a texture that holds every frame of one animation cut from a source image
// (described by an XML file), and the player that runs an animation's script to choose frames.
#pragma once
#include <list>
#include <memory>
#include <vector>

#include "asset.h"
#include "texture.h"
#include "tstring.h"

// A named point of a frame, in unscaled description coordinates.
struct TAnimationAnchor {
    TString name;
    int x = 0;
    int y = 0;
};

// One frame: its rectangle in the source image and its registration point (both scaled),
// its anchors and the 2D transform {a, b, c, d, tx, ty} handed to the sprite drawing.
struct TAnimationFrame {
    static constexpr int kTransformValues = 6;

    int x = 0, y = 0, w = 0, h = 0;
    int regX = 0, regY = 0;
    std::vector<TAnimationAnchor> anchors;
    float transform[kTransformValues] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
};

// Everything an animated texture knows about its description.
struct TAnimatedTextureData {
    static constexpr int kImageTransformValues = 4;
    static constexpr float kNoTransform = -10000000.0f;  // first image transform value: frame transforms off

    float scale = 1.0f;
    TString sequenceName;
    TString source;     // kept as read; nothing uses it
    TString path;
    TString imageName;
    TString maskName;
    TString folder;     // up to and including the path's last separator
    TString script;
    int maxWidth = 0, maxHeight = 0;
    int frameCount = 0;
    int blittedFrame = -1;
    int currentFrame = 0;
    int imageRegX = 0, imageRegY = 0;      // kept as read; nothing uses them
    int imageWidth = 0, imageHeight = 0;   // kept as read; nothing uses them
    float imageTransform[kImageTransformValues] = {kNoTransform, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<TTexture> sourceTexture;
    std::vector<TAnimationFrame> frames;
};

// A texture asset whose surface shows one frame of an animation at a time, cached by the
// XML file, image and mask names.
class TAnimatedTexture : public TTexture {
public:
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TAnimatedTexture::ClassId); }

    // The cached animation of the three names, else a newly loaded one; empty when loading fails.
    static std::shared_ptr<TAnimatedTexture> Get(const TString& path, const TString& image, const TString& mask);
    // The registry key of the three names.
    static TString Key(const TString& path, const TString& image, const TString& mask);

    // An empty animation made for the XML file name.
    explicit TAnimatedTexture(const TString& path);
    ~TAnimatedTexture() override;
    // True for its own identifier and TAsset's (not TTexture's).
    bool IsKindOf(TAssetClassId id) const override;
    // Forgets the copied frame, then rebuilds the surface.
    void Restore() override;
    // Same as Restore.
    void RestoreDeviceObjects() { Restore(); }

    // Draws the current frame with its registration point (or the given one, in surface
    // coordinates) at the position; the scale is divided by the animation's scale.
    void DrawSprite(const TVector2* position, float alpha, float scale, float rotation, const TVector2* anchor,
                    int flip) override;
    void DrawSprite(TVector2 position, float alpha, float scale, float rotation, int flip) override;
    void Draw(float x, float y, float alpha, float scale, const TRect* source) override;
    void DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target) override;

    // Reads the description; false only when the file is missing or has no sequence.
    bool LoadXml(const TString& image, const TString& mask);
    // Loads the source image and makes the surface of the largest frame's size.
    bool LoadTextures();

    int GetFrameCount() const { return mAnim->frameCount; }
    // The frame drawn next, -1 for none.
    int GetFrame() const { return mAnim->currentFrame; }
    // Selects the frame when -1 <= index < frame count; other values are ignored.
    void SetFrame(int index);
    // The first anchor of that name of the frame; false (outputs untouched) when there is none.
    bool GetFrameAnchor(int frame, const TString& name, int* x, int* y) const;
    // GetFrameAnchor of the current frame.
    bool GetAnchor(const TString& name, int* x, int* y) const;
    // The frame's registration point; 0, 0 for a frame out of range.
    void GetRegistrationPoint(int frame, int* x, int* y) const;
    // Moves the frame's registration point; ignored out of range.
    void SetRegistrationPoint(int frame, int x, int y);
    // The frame's rectangle relative to its registration point; empty out of range.
    TRect GetFrameRect(int frame) const;
    // The union of every frame's rectangle.
    TRect GetBoundingRect() const;
    const TString& GetScript() const { return mAnim->script; }
    void SetScript(const TString& text) { mAnim->script = text; }
    // Copies the current frame into the surface when it is not there yet; false when no frame
    // is selected or it is out of range.
    bool PrepareFrame();

    const TAnimatedTextureData& GetAnimationData() const { return *mAnim; }

private:
    // Whether drawing is allowed now (logs the failed assertion outside the 2D bracket).
    bool CheckIn2dForSprite() const;

    std::unique_ptr<TAnimatedTextureData> mAnim;
};

// The default animation script: the frames once, 60 ms apart.
TString DefaultAnimationScript(int frameCount);

// The file the animation script library is loaded from (a chunk of the assets tree).
constexpr const char* kAnimationLibraryFile = "scripts/ganimationscript.luac";
