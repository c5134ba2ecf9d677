/*
 * Loads the table's animations one per task step, so the walking figure can be redrawn in between.
 * The constructor puts its task on the top modal window; each step calls LoadNext, which turns the
 * next table index into file names and appends a player to a shared list. When the table is used
 * up, the task pops the modal window. The list belongs to no window and keeps its players until
 * FreeAll.
 */
#include "screens/preloader.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "modalwindow.h"
#include "platform.h"
#include "windowmanager.h"

#include "screens/fullscreenwindow.h"
#include "sim/gamedraw.h"

namespace {
constexpr const char* kTypes[] = {"old_male", "young_female"};
// The sixth entry is no further colour folder: it names the image used with the type's own
// anim.xml.
constexpr const char* kColours[kPreloadColoursPerType] = {"red", "blue", "green", "yellow", "purple", "red"};
// Two types with six entries each; the fixed files follow from index 12 on.
constexpr int kCustomerEntries = 12;
constexpr const char* kFixedFiles[kPreloadCount - kCustomerEntries] = {
    "cook/cook.xml",          "furniture/dishcart.xml",     "furniture/ticketstation.xml",
    "people/mime.xml",        "ui/jar.xml",                 "ui/mime.xml",
    "ui/angersmoke.xml",      "ui/heartgrow.xml",           "ui/chairflags.xml",
    "ui/foodpoof.xml",        "ui/coinflip.xml",            "ui/upgradeanim.xml",
    "mabo/idle.xml",          "restaurants/diner/food1.xml", "restaurants/diner/food2.xml",
    "restaurants/diner/food3.xml", "restaurants/tables/2top.xml", "restaurants/tables/4top.xml"};
constexpr int kMaxEntryText = 128;

// Holding the list inside the function means it is constructed on first use, whichever caller
// comes first.
std::vector<std::unique_ptr<TAnimationPlayer>>& PreloadList()
{
    static std::vector<std::unique_ptr<TAnimationPlayer>> list;
    return list;
}

void AppendLoaded(const TString& file, const TString& image)
{
    auto player = std::make_unique<TAnimationPlayer>();
    // A file that fails to load keeps its place in the list.
    player->Load(file, image, TString());
    PreloadList().push_back(std::move(player));
}
}  // namespace

bool PreloadEntry(int index, TString* file, TString* image)
{
    // The outputs stay untouched when the index is out of range.
    if (index < 0 || index >= kPreloadCount)
        return false;
    if (index >= kCustomerEntries) {
        *file = TString(kFixedFiles[index - kCustomerEntries]);
        *image = TString();
        return true;
    }
    // Entries are grouped by type: index 8 gives type 8 / 6 = 1 and colour 8 % 6 = 2, so
    // "customers/young_female/green/anim.xml".
    const char* type = kTypes[index / kPreloadColoursPerType];
    const int colour = index % kPreloadColoursPerType;
    char text[kMaxEntryText];
    // The last entry of each type pairs the shared file with an image name: index 5 gives
    // "customers/old_male/anim.xml" with "red/anim".
    if (colour == kPreloadColoursPerType - 1) {
        std::snprintf(text, sizeof text, "customers/%s/anim.xml", type);
        *file = TString(text);
        std::snprintf(text, sizeof text, "%s/anim", kColours[colour]);
        *image = TString(text);
        return true;
    }
    std::snprintf(text, sizeof text, "customers/%s/%s/anim.xml", type, kColours[colour]);
    *file = TString(text);
    *image = TString();
    return true;
}

PreLoader::PreLoader()
{
    mUpper.Load(TString("mabo/upper.xml"), TString(), TString());
    mLower.Load(TString("mabo/lower.xml"), TString(), TString());
    // The two members go away with this window, while these further players stay in the list. A
    // complete run therefore leaves 2 + 30 = 32 players there.
    AppendLoaded(TString("mabo/upper.xml"), TString());
    AppendLoaded(TString("mabo/lower.xml"), TString());
    TPlatform* platform = GetPlatform();
    TWindowManager* manager = platform != nullptr ? platform->GetWindowManager() : nullptr;
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    if (top == nullptr)
        return;
    auto* task = new TPreLoaderTask(this);
    task->Schedule(kPreloadPeriodMs, true, true, false);
    top->AddTask(task);
}

PreLoader::~PreLoader() = default;

TClassId PreLoader::ClassId()
{
    return ClassIdOf(&PreLoader::CreateInstance);
}

bool PreLoader::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

void PreLoader::Draw()
{
    // The moves are played without looping, so each half is started again once it has stopped. The
    // halves are checked separately because they may end at different times.
    if (!mLower.IsPlaying())
        mLower.Play(TString("SideLower"), false);
    if (!mUpper.IsPlaying())
        mUpper.Play(TString("SideUpper"), false);
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    // The lower half is drawn first, so the upper half covers it where they overlap.
    mLower.Draw(kPreloaderX, kPreloaderY, 1.0f, kPreloaderScale, 0.0f, 0);
    mUpper.Draw(kPreloaderX, kPreloaderY, 1.0f, kPreloaderScale, 0.0f, 0);
}

bool PreLoader::LoadNext()
{
    TString file;
    TString image;
    if (mNextIndex >= mCount || !PreloadEntry(mNextIndex, &file, &image))
        return false;
    AppendLoaded(file, image);
    // The index advances even if the file failed to load, so a bad file cannot hold up the loading
    // screen.
    ++mNextIndex;
    return true;
}

bool PreLoader::HasLoaded()
{
    // Becomes true as soon as a PreLoader has been constructed, because its two figure files are
    // listed first; it does not mean that the whole table is loaded.
    return !PreloadList().empty();
}

int PreLoader::LoadedCount()
{
    return static_cast<int>(PreloadList().size());
}

void PreLoader::FreeAll()
{
    auto& list = PreloadList();
    // Popping from the back fixes the order of deletion, which clearing a vector does not promise.
    while (!list.empty())
        list.pop_back();
}

bool TPreLoaderTask::Step()
{
    auto* preloader = static_cast<PreLoader*>(GetWindow());
    if (preloader == nullptr) return false;
    if (preloader->LoadNext()) {
        preloader->Invalidate();
        return true;
    }
    TPlatform* platform = GetPlatform();
    // Reached on the step after the last entry was loaded. PopModal is given no window, so the
    // loading screen must be the top modal window at this point.
    if (platform != nullptr && platform->GetWindowManager() != nullptr)
        platform->GetWindowManager()->PopModal();
    return false;
}
