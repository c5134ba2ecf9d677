// Animations: a texture that holds every frame of one animation cut from a source image
// (described by an XML file), and the player that runs an animation's script to choose frames.
#pragma once
#include <list>
#include <memory>
#include <vector>

#include "asset.h"
#include "texture.h"
#include "tstring.h"
class TClock;
class TTaskList;
class TScript;
struct lua_State;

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

// Where animation players run their scripts: the platform's per-frame task list, unless a list
// is installed here (tests and tools without a platform); null goes back to the platform's.
void SetAnimationTaskList(TTaskList* list);

class TAnimationScript;
struct TAnimationPlayerData;

// Plays one animated texture by running the animation's script in a script state of its own;
// draws the current frame with the child animations and layers the script made.
class TAnimationPlayer {
public:
    static constexpr int kMaxLayers = 64;  // layers a script may address (0 .. kMaxLayers - 1)
    // Generations of children below a player: a child starts playing inside its parent's
    // SpawnChild, so a self-spawning animation would otherwise recurse without end.
    static constexpr int kMaxChildDepth = 16;

    TAnimationPlayer();
    // Ends the script (after its run when it is running), the children and the layers.
    virtual ~TAnimationPlayer();
    TAnimationPlayer(const TAnimationPlayer&) = delete;
    TAnimationPlayer& operator=(const TAnimationPlayer&) = delete;

    // Loads the animation (the previous one is released in every case); false when it fails.
    bool Load(const TString& path, const TString& image, const TString& mask);
    // Runs the loaded animation's script and starts the named function as its coroutine, in
    // a fresh state unless keepScript; nothing without a loaded animation.
    void Play(const TString& function, bool keepScript);
    // The clock the script's frames are timed on (null: platform time); not owned.
    void SetClock(TClock* clock);
    int GetCurrentFrame() const;
    // The loaded animation's frame count, 0 without one.
    int GetFrameCount() const;
    std::shared_ptr<TAnimatedTexture> GetTexture() const;
    // Selects the frame (-1 hides it); values outside -1 .. frame count - 1 are ignored.
    void SetCurrentFrame(int frame);
    // The script waits to go on, or a child's does.
    bool IsPlaying() const;
    // Draws the frame with its registration point at (x, y), then the children and the layers.
    void Draw(float x, float y, float alpha, float scale, float rotation, int flags);
    // Ends the script and removes the children.
    void Reset();

    // --- script globals (bound to this player in its own state) ---
    // Accepted and ignored.
    void Spin(float a, float b, float c);
    // Waits the optional milliseconds from the previous due time (none: until replaced), then yields.
    int WaitLuaNextFrame(lua_State* state);
    // A child player at the offset, loading and playing the animation; returns its id, or 0
    // when this player is kMaxChildDepth generations down already.
    int SpawnChild(const TString& name, const TString& anim, int x, int y, const TString& image,
                   const TString& mask);
    // Ends the script and releases the animation.
    void Done();
    // Freezes the schedule of this player's script and of every descendant's.
    void Halt();
    // Whether the child with that id plays; false when there is none.
    bool ChildIsPlaying(int id);
    // The loaded animation's script text, empty without one.
    TString GetScript();
    // Destroys every child.
    void StopChildren();
    void SetAlpha(float alpha);
    // Registers the layer globals.
    void Layered();
    // Layer globals: layers are 0-based, frames count from 1 in lframe.
    void SetLayer(int layer, const char* name);
    void SetLayerFrame(int layer, int frame);
    void SetLayerAlpha(int layer, double alpha);
    void ClearLayer(int layer);
    void Reference(const char* name);

private:
    // Runs a script text (or a ".lua" file it names) and starts the function (made on demand).
    void RunScriptText(const TString& text, const TString& function);
    // A fresh script state with the library and the globals, in the task list.
    void CreateScript();
    // Takes the script out of the task list and keeps it until the next retirement.
    void RetireScript();
    // No script here and in no descendant.
    bool IsFinished() const;
    void HaltTree();

    std::unique_ptr<TAnimationPlayerData> mData;
};
