/*
 * Keeps one application object alive between screens and lets the user-interface script drive it.
 * The constructor binds the script functions, then makes the high-score client and gives it a
 * player name and a category. Later calls that change the mode or difficulty work the category out
 * again and pass it to the client. The destructor unbinds the functions through the stored script
 * state, so that state has to outlive the object.
 */
#include "app/gameapp.h"

#include "hiscoreclient.h"
#include "hostlink.h"
#include "platform.h"
#include "soundmanager.h"
#include "stringtable.h"

#include "app/gamescript.h"
#include "data/datatext.h"

namespace {

TGameApp* gGameApp = nullptr;

// Rows follow the game mode and columns the difficulty, so mode 1 with difficulty 2 gives
// "quorvel_web_hard".
const char* const kCategories[kGameModeCount][kDifficultyCount] = {
    {"quorvel_career", "quorvel_career", "quorvel_career"},
    {"quorvel_web_easy", "quorvel_web_medium", "quorvel_web_hard"},
    {"quorvel_easy", "quorvel_medium", "quorvel_hard"},
};

// The order matters: RegisterScriptFunctions picks these names by index, while the destructor
// walks the whole list. A name put in the middle shifts the indices after it.
const char* const kScriptFunctions[] = {
    "ToggleFullScreen", "ToggleSoundMute", "SetMute", "SetCurrentGameMode", "GetCurrentGameMode",
    "GetNumUsers", "CreateNewUser", "SetCurrentUser", "ChangeCurrentUserName", "DeleteUser",
    "IsNameInUse", "SetCurrentRestaurant", "SetCurrentDifficulty",
};

// The data files keyed by the settings beside the program and in the user data folder.
TDataFiles DataFilesOfSettings()
{
    TPlatform* platform = GetPlatform();
    if (!platform)
        return TDataFiles::FromSettings("", "");
    return TDataFiles::FromSettings(platform->GetProgramFolder().CStr(), platform->GetUserDataDir().CStr());
}

} // namespace

const char* HiscoreCategoryFor(int gameMode, int difficulty)
{
    if (gameMode < 0 || gameMode >= kGameModeCount)
        return nullptr;
    // Answered before the difficulty is checked, because career has one category whatever the
    // difficulty. A stored difficulty of 7 still gives a category here but null in the other two
    // modes.
    if (gameMode == kGameModeCareer)
        return kCategories[0][0];
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return nullptr;
    return kCategories[gameMode][difficulty];
}

int HiscoreModeFromText(const char* text)
{
    const int mode = DataTextToInt(text);
    return mode < 0 || mode >= kHiscoreModeCount ? kHiscoreModeCount - 1 : mode;
}

void TGameApp::Create()
{
    // The old object goes first, so that its unbinding is over before the new constructor binds
    // the same names.
    Destroy();
    gGameApp = new TGameApp();
}

void TGameApp::Destroy()
{
    if (!gGameApp)
        return;
    // Get still returns the object while the client is torn down, though GetHiscoreClient already
    // gives null by then.
    gGameApp->mHiscoreClient.reset();
    delete gGameApp;
    gGameApp = nullptr;
}

TGameApp* TGameApp::Get()
{
    return gGameApp;
}

const TDataFiles& TGameApp::DataFiles()
{
    if (gGameApp)
        return gGameApp->mDataFiles;
    // Built at the first call made without an instance and kept until the process ends, so later
    // changes of the settings do not reach it.
    static const TDataFiles withoutApp = DataFilesOfSettings();
    return withoutApp;
}

TGameApp::TGameApp() : mDataFiles(DataFilesOfSettings())
{
    RegisterScriptFunctions(UiScriptState());
    TPlatform* platform = GetPlatform();
    const TString version = platform ? platform->GetVersion() : TString();
    mHiscoreClient = std::make_unique<THiscoreClient>(kHiscoreGameName, mDataFiles.GetKeyText().CStr(), version.CStr());
    mHiscoreClient->SetProperty(kHiscorePropertyPlayerName, kDefaultPlayerName);
    mGameMode = kGameModeCareer;
    // Has to follow the making of the client, since the category is passed on only when a client
    // exists.
    SetHiscoreCategory();
    TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
    mHiscoreMode = HiscoreModeFromText(strings ? strings->GetString("highscoremode").CStr() : "");
}

TGameApp::~TGameApp()
{
    // The bound functions call into this object, so scripts must lose them before it is gone.
    for (const char* name : kScriptFunctions)
        LuaUnbindGlobalOf(mScriptState, name, this);
}

void TGameApp::RegisterScriptFunctions(lua_State* state)
{
    if (!state)
        return;
    // One state is remembered, the latest, and the destructor unbinds from that one alone.
    mScriptState = state;
    LuaBindMember(state, kScriptFunctions[0], this, &TGameApp::ToggleFullScreen);
    LuaBindMember(state, kScriptFunctions[1], this, &TGameApp::ToggleSoundMute);
    LuaBindMember(state, kScriptFunctions[2], this, &TGameApp::SetMute);
    LuaBindMember(state, kScriptFunctions[3], this, &TGameApp::SetCurrentGameMode);
    LuaBindMember(state, kScriptFunctions[4], this, &TGameApp::GetCurrentGameMode);
    LuaBindMember(state, kScriptFunctions[5], this, &TGameApp::GetNumUsers);
    LuaBindMember(state, kScriptFunctions[6], this, &TGameApp::CreateNewUser);
    LuaBindMember(state, kScriptFunctions[7], this, &TGameApp::SetCurrentUser);
    LuaBindMember(state, kScriptFunctions[8], this, &TGameApp::ChangeCurrentUserName);
    LuaBindMember(state, kScriptFunctions[9], this, &TGameApp::DeleteUser);
    LuaBindMember(state, kScriptFunctions[10], this, &TGameApp::IsNameInUse);
    LuaBindMember(state, kScriptFunctions[11], this, &TGameApp::SetCurrentRestaurant);
    LuaBindMember(state, kScriptFunctions[12], this, &TGameApp::SetCurrentDifficulty);
}

void TGameApp::InitDisplayAndSound()
{
    TPlatform* platform = GetPlatform();
    if (!platform)
        return;
    platform->SetDisplay(kDisplayWidth, kDisplayHeight, false);
    if (TSoundManager* sound = platform->GetSoundManager()) {
        sound->SetGroupVolume(kSoundGroupEffects, kStartGroupVolume);
        sound->SetGroupVolume(kSoundGroupDefault, kStartGroupVolume);
        sound->SetGroupVolume(kSoundGroupMusic, kStartGroupVolume);
    }
}

void TGameApp::SetMute(bool muted)
{
    mMuted = muted;
    // Through the page link, so that the player's unmute does not undo the page's mute.
    HostSetMasterVolume(mMuted ? 0.0f : 1.0f);
}

void TGameApp::ToggleSoundMute()
{
    // Goes through SetMute so that the flag and the master volume change together.
    SetMute(!mMuted);
}

void TGameApp::SetCurrentGameMode(int mode)
{
    if (mode < 0 || mode >= kGameModeCount)
        return;
    mGameMode = mode;
    SetHiscoreCategory();
}

void TGameApp::SetCurrentDifficulty(int difficulty)
{
    mDifficulty = difficulty;
    SetHiscoreCategory();
}

void TGameApp::SetHiscoreCategory()
{
    const char* category = HiscoreCategoryFor(mGameMode, mDifficulty);
    // Null leaves the stored text and the client as they were. In mode 2, difficulty 1 sets
    // "quorvel_medium"; a following difficulty of 5 is stored but the category stays
    // "quorvel_medium".
    if (!category)
        return;
    mHiscoreCategory = category;
    if (mHiscoreClient)
        mHiscoreClient->SetProperty(kHiscorePropertyCategory, category);
}
