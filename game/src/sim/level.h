// The level being played: the career's stages of levels with fixed group lists, or an endless
// level of sub-levels with random groups and a shrinking time multiplier; decides when which group
// arrives and answers the screens' questions about goals and texts.
#pragma once
#include "xml.h"

#include "data/customerconfig.h"
#include "data/datafiles.h"
#include "data/xmlchildren.h"
#include "sim/layout.h"

#include <memory>
#include <vector>

class TSound;
struct lua_State;

constexpr char kCareerFile[] = "assets/config/career.xml";
constexpr char kEndlessFile[] = "assets/config/endless.xml";
constexpr char kCareerRoot[] = "careerMode";    // the top elements of those files
constexpr char kEndlessRoot[] = "endlessMode";
constexpr char kArrivalSound[] = "audio/sfx/sfx_party_arrive_1_snd.ogg";
constexpr int kLevelModeCareer = 0;
constexpr int kLevelModeEndless = 1;
constexpr int kDefaultStars = 3;
constexpr int kEndlessBackgroundState = 10000;
constexpr int kMaxGroupCustomers = 8;
constexpr int kCustomerColours = 5;       // red, blue, green, yellow, purple
constexpr int kRandomGroupMinCustomers = 2;
constexpr int kRandomGroupExtraCustomers = 2;  // 2 + rand() % 2: two or three customers

// A group the level sends: its customers' colours, its type's settings and the level's multipliers.
struct TGroupArrival {
    int count = 0;
    int colours[kMaxGroupCustomers] = {};
    TGroupType type;
    float stereoMultiplier = 1.0f;
    float timeMultiplier = 1.0f;
    float maitredMultiplier = 1.0f;
};

// What the level needs of the restaurant's queue of waiting groups.
class TGroupQueue {
public:
    virtual ~TGroupQueue() = default;
    // Creates the group (multipliers set, interval recomputed) at the end of the queue.
    virtual void AddGroup(const TGroupArrival& arrival) = 0;
    // Every group still waiting in the queue takes the new time multiplier.
    virtual void SetTimeMultiplier(float multiplier) = 0;
    // Whether a group that is due must wait outside for now; it comes on the first tick the
    // queue takes it again.
    virtual bool HoldsArrivals() const { return false; }
};

class TLevel {
public:
    // Reads career.xml (mode 0) or endless.xml (mode 1) and customer.xml through files (kept for
    // the layouts) and loads stage 0, level 0.
    TLevel(int mode, const TDataFiles& files);
    // The same from already deciphered document texts (the customer text for its configuration);
    // layouts are read through files, by default none.
    TLevel(int mode, const char* levelText, const char* customerText, const TDataFiles& files = TDataFiles());
    virtual ~TLevel();
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

    // Selects a stage and a level (career) or difficulty (endless); a missing one sends no groups.
    void Load(int stage, int level);
    // Start of play of the current level.
    void Begin();
    // True when a group arrived this tick. A due group without a valid customer colour is skipped;
    // one the queue holds back waits.
    bool Update(float dt, TGroupQueue& queue);
    // Career: the next level (the current one again when the next element is not a level).
    void NextLevel();
    // Endless: adds the next sub-level's goal. False (nothing changes) when no sub-level with a
    // goal above 0 exists, so that a reached goal cannot advance again on every tick.
    bool NextSubLevel();
    // Back to the start of the current level or endless level.
    void Restart();

    // Every table of the current layout.
    std::vector<TTablePlacement> LayoutTables() { return mLayout.TablePlacements(); }
    // Endless: the first table of the next upgrade layout that exists(x, y) does not report as
    // there already; none when no upgrade is left.
    std::vector<TTablePlacement> NextUpgradeTables(const std::function<bool(int, int)>& exists)
    {
        if (!LoadNextUpgradeLayout())
            return {};
        return mLayout.TablePlacements(exists, true);
    }
    bool HasTableUpgrade() const { return mUpgradePos < mUpgrades.size(); }

    int GetGoal() const { return mGoal; }
    int GetExpertGoal() const { return mExpertGoal; }
    int GetStarCount() const { return mStarCount; }
    bool IsQueueEmpty() const { return mPendingGroup == nullptr; }
    int GetBackgroundState() const;
    TString GetIntroText() const;
    // A doodle name that could leave the pictures' folder reads as none.
    TString GetDoodle() const;
    TString GetResultText(bool succeeded) const;
    TString GetLevelNumberText() const;
    TString GetLevelTitleText() const;
    // The script's GetMinorLevel: the level index.
    int GetMinorLevel() const { return mLevelIndex; }
    // A career level with no level after it in its stage (the next level plays it again).
    bool IsLastLevel() const;
    // Publishes GetMinorLevel in state (the level screen gives the user-interface script's).
    void RegisterScriptFunctions(lua_State* state);

    int GetMode() const { return mMode; }
    int GetStageIndex() const { return mStageIndex; }
    int GetSubLevelIndex() const { return mSubLevelIndex; }
    float GetLevelLength() const { return mLevelLength; }
    float GetTimeMultiplier() const { return mTimeMultiplier; }
    float GetNextGroupDelay() const { return mNextGroupDelay; }
    void SetStereoMultiplier(float value) { mStereoMultiplier = value; }
    float GetStereoMultiplier() const { return mStereoMultiplier; }
    void SetMaitredMultiplier(float value) { mMaitredMultiplier = value; }
    float GetMaitredMultiplier() const { return mMaitredMultiplier; }
    TLayout& GetLayout() { return mLayout; }
    TCustomerConfig& GetCustomerConfig() { return *mCustomers; }

private:
    void Construct(const char* levelText);
    void LoadCareerLevel();
    void ReadCareerLevel();
    void LoadEndless(int stage, int level);
    void LoadCurrentLayout();
    void NextGroup();
    bool Spawn(TGroupQueue& queue);
    bool LoadNextUpgradeLayout();
    TXmlNode* CurrentSubLevel() const;
    TXmlNode* LevelText(const char* which) const;

    int mStageIndex = 0;
    int mLevelIndex = 0;
    int mSubLevelIndex = 0;
    int mGoal = 0;
    int mExpertGoal = 0;
    int mStarCount = kDefaultStars;
    float mTimeSinceLastGroup = 0.0f;
    float mNextGroupDelay = 0.0f;
    int mMode = kLevelModeCareer;
    float mLevelLength = 0.0f;
    float mStereoMultiplier = 1.0f;
    float mMaitredMultiplier = 1.0f;
    float mDifficultyTimer = 0.0f;
    float mSpeedUpPeriod = 0.0f;
    float mDifficultyIncrease = 0.0f;
    float mTimeMultiplier = 1.0f;
    float mMultiplierDecrease = 0.0f;
    float mMultiplierMinimum = 1.0f;
    TXmlNode mDocument;
    // Element cursors as positions in their parents' child lists.
    TXmlNode* mLevel = nullptr;            // the current (career or endless) level element
    std::vector<TXmlChild> mLevels;        // children of "levels"
    size_t mLevelPos = 0;
    std::vector<TXmlChild> mGroups;        // children of the level's "groups"
    size_t mGroupPos = 0;
    std::vector<TXmlNode*> mSubLevels;     // "subLevel" children with a goal above 0
    size_t mSubLevelPos = 0;
    std::vector<TXmlChild> mUpgrades;      // children of "tableUpgrades"
    size_t mUpgradePos = 0;
    TXmlNode* mPendingGroup = nullptr;
    bool mPendingRandom = false;
    std::unique_ptr<TCustomerConfig> mCustomers;
    std::shared_ptr<TSound> mArrivalSound;
    TDataFiles mFiles;
    TLayout mLayout;
    lua_State* mScriptState = nullptr;
};
