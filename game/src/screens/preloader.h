// The loading screen: loads the game's animations one per frame while a walking figure plays,
// and keeps them loaded for the rest of the run.
#pragma once
#include "animation.h"
#include "screens/windowtask.h"
#include "window.h"

constexpr int kPreloadCount = 30;        // entries of the preload table
constexpr int kPreloadPeriodMs = 16;
constexpr int kPreloadColoursPerType = 6;
constexpr float kPreloaderX = 225.0f;
constexpr float kPreloaderY = 250.0f;
constexpr float kPreloaderScale = 5.0f / 3.0f;

// The file and image name of a preload table entry; false outside 0..29.
bool PreloadEntry(int index, TString* file, TString* image);

class PreLoader : public TWindow {
public:
    // Loads its figures, adds two more to the preload list and starts loading on the top modal window.
    PreLoader();
    ~PreLoader() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new PreLoader(); }

    // The walking figure, restarting its moves when they end.
    void Draw() override;

    // Loads the next table entry into the preload list; false once all are loaded.
    bool LoadNext();
    // The preload list is not empty.
    static bool HasLoaded();
    // Deletes the preload list, last loaded first.
    static void FreeAll();
    // Players in the preload list.
    static int LoadedCount();

private:
    TAnimationPlayer mUpper;
    TAnimationPlayer mLower;
    int mNextIndex = 0;
    int mCount = kPreloadCount;
};

// Ends with the loading screen.
class TPreLoaderTask : public TWindowTask {
public:
    explicit TPreLoaderTask(PreLoader* preloader) : TWindowTask(preloader) {}
    // Loads one entry; when none is left closes the loading screen and ends.
    bool Step() override;
};
