// The game's application object: what outlives one screen (high-score client, game mode,
// high-score mode, restaurant, difficulty, mute flag) and the data files, keyed once at start-up.
#pragma once
#include "tstring.h"

#include "data/datafiles.h"

#include <memory>

class THiscoreClient;
struct lua_State;

constexpr int kGameModeCareer = 0;
constexpr int kGameModeWebEndless = 1;
constexpr int kGameModeDownloadEndless = 2;
constexpr int kGameModeCount = 3;
constexpr int kDifficultyCount = 3;  // easy, medium, hard
constexpr int kHiscoreModeCount = 3;
constexpr int kDisplayWidth = 800;
constexpr int kDisplayHeight = 600;
constexpr float kStartGroupVolume = 0.9f;
constexpr int kSoundGroupEffects = 1000;
constexpr int kSoundGroupDefault = 0;
constexpr int kSoundGroupMusic = 1001;
constexpr char kHiscoreGameName[] = "quorvel";
constexpr char kDefaultPlayerName[] = "Mabo";

// The high-score category of a game mode and difficulty; null where the category stays as it was.
const char* HiscoreCategoryFor(int gameMode, int difficulty);
// The high-score mode of a string-table text: a decimal integer, 2 when outside 0..2.
int HiscoreModeFromText(const char* text);

class TGameApp {
public:
    // Replaces any existing instance with a new one.
    static void Create();
    // Deletes the high-score client, then the object; Get is null afterwards.
    static void Destroy();
    // The instance, or null before Create and after Destroy.
    static TGameApp* Get();

    ~TGameApp();
    TGameApp(const TGameApp&) = delete;
    TGameApp& operator=(const TGameApp&) = delete;

    // 800 x 600 windowed, and the effects, default and music groups at 0.9.
    void InitDisplayAndSound();

    // Stores the flag; the master volume becomes 0 when muted, else 1 (while the page mutes
    // the game, that is the volume its unmute gives back).
    void SetMute(bool muted);
    void ToggleSoundMute();
    bool IsMuted() const { return mMuted; }

    // Ignored outside 0..2; otherwise stored and the high-score category follows.
    void SetCurrentGameMode(int mode);
    int GetCurrentGameMode() const { return mGameMode; }
    // Stored unchecked.
    void SetCurrentRestaurant(int index) { mRestaurant = index; }
    int GetCurrentRestaurant() const { return mRestaurant; }
    // Stored unchecked; the high-score category follows when it names one.
    void SetCurrentDifficulty(int difficulty);
    int GetCurrentDifficulty() const { return mDifficulty; }
    int GetHiscoreMode() const { return mHiscoreMode; }
    void SetHiscoreMode(int mode) { mHiscoreMode = mode; }
    // The category last given to the high-score client.
    const TString& GetHiscoreCategory() const { return mHiscoreCategory; }
    THiscoreClient* GetHiscoreClient() const { return mHiscoreClient.get(); }

    // The player list is not kept in this build.
    TString GetCurrentUserName() const { return TString(); }
    TString GetUserName(int) const { return TString(); }
    int GetNumUsers() const { return 0; }

    // Publishes ToggleFullScreen, ToggleSoundMute, SetMute, ... as globals of state (the
    // constructor uses the user-interface script's). Destruction takes them back.
    void RegisterScriptFunctions(lua_State* state);

    // Script entries of the player list and the display, which this build does not keep.
    bool ToggleFullScreen() { return false; }
    void CreateNewUser(const TString&) {}
    void SetCurrentUser(int) {}
    void ChangeCurrentUserName(const TString&) {}
    void DeleteUser(int) {}
    bool IsNameInUse(const TString&) { return false; }

    // The instance's data files, keyed from the settings when it was made; without an instance,
    // those of the settings in force when first asked for.
    static const TDataFiles& DataFiles();

private:
    TGameApp();
    void SetHiscoreCategory();

    TDataFiles mDataFiles;
    std::unique_ptr<THiscoreClient> mHiscoreClient;
    int mGameMode = kGameModeCareer;
    int mHiscoreMode = 0;
    int mRestaurant = 0;
    int mDifficulty = 0;
    bool mMuted = false;
    TString mHiscoreCategory;
    lua_State* mScriptState = nullptr;
};
