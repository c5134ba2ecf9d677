/*
 * Keeps the state of one level in play and releases its customer groups over time. Load picks the
 * level element from the parsed document and fills the lists and cursors; Begin then chooses the
 * first group, and Update, called once per tick, sends the pending group to the queue when it is
 * due and chooses the next. Career levels walk a fixed list, while endless levels draw groups by
 * weight and speed up as they run. The element pointers point into mDocument, so they are valid as
 * long as that tree is left alone.
 */
#include "sim/level.h"

#include "debug.h"
#include "platform.h"
#include "saturate.h"
#include "scriptbinding.h"
#include "sound.h"
#include "sys/random.h"

#include "data/datatext.h"
#include "sim/gamesound.h"

#include <cstring>

namespace {

constexpr char kMinorLevelGlobal[] = "GetMinorLevel";

// A level element's name holds "_level" after its first character.
bool IsLevelName(const TString& name)
{
    return name.Length() > 1 && std::strstr(name.CStr() + 1, "_level") != nullptr;
}

// The index-th child of that exact name, or null.
TXmlNode* NthChildNamed(TXmlNode* parent, const char* name, int index)
{
    if (index < 0)
        return nullptr;
    for (const TXmlChild& child : ListChildren(parent)) {
        // The countdown runs for matching names alone: with children a, b, a, index 1 gives the
        // third child.
        if (child.name == name && index-- == 0)
            return child.node;
    }
    return nullptr;
}

TXmlNode* Find(TXmlNode* parent, const char* name)
{
    return parent ? parent->FindChild(name) : nullptr;
}

// The order of the words must match TLayout::ColourOfCell, from 0 for red to 4 for purple, so that
// customers and chairs number their colours alike. An unknown word gives -1.
int ColourOfWord(const TString& word)
{
    static const char* const kWords[kCustomerColours] = {"red", "blue", "green", "yellow", "purple"};
    for (int colour = 0; colour < kCustomerColours; ++colour) {
        if (word == kWords[colour])
            return colour;
    }
    return -1;
}

} // namespace

TLevel::TLevel(int mode, const TDataFiles& files)
    : TLevel(mode,
             mode == kLevelModeEndless ? files.ReadDocument(kEndlessFile, kEndlessRoot).CStr()
                                       : files.ReadDocument(kCareerFile, kCareerRoot).CStr(),
             files.ReadDocument(kCustomerConfigFile, kCustomerConfigRoot).CStr(), files)
{
    // Without a platform the sound stays null and Spawn sends its groups silently.
    if (GetPlatform())
        mArrivalSound = TSound::Get(kArrivalSound, true, kEffectsSoundGroup);
}

TLevel::TLevel(int mode, const char* levelText, const char* customerText, const TDataFiles& files)
    : mMode(mode), mFiles(files)
{
    mCustomers = std::make_unique<TCustomerConfig>(customerText);
    Construct(levelText);
}

TLevel::~TLevel()
{
    // The script global was bound to this object, so it is withdrawn before the members go. A
    // registered script state must therefore still be open here.
    LuaUnbindGlobalOf(mScriptState, kMinorLevelGlobal, this);
}

void TLevel::RegisterScriptFunctions(lua_State* state)
{
    if (!state)
        return;
    mScriptState = state;
    LuaBindMember(state, kMinorLevelGlobal, this, &TLevel::GetMinorLevel);
}

void TLevel::Construct(const char* levelText)
{
    mDocument.ParseString(levelText ? levelText : "");
    Load(0, 0);
}

// Everything that belongs to the previous level is dropped before the lookup, so a stage or level
// that is not found leaves no groups, upgrades or goals behind. The pending group stays null until
// Begin, and Update sends nothing before that.
void TLevel::Load(int stage, int level)
{
    mStageIndex = stage;
    mLevelIndex = level;
    mSubLevelIndex = 0;
    mStarCount = kDefaultStars;
    mLevel = nullptr;
    mLevels.clear();
    mLevelPos = 0;
    mGroups.clear();
    mGroupPos = 0;
    mSubLevels.clear();
    mSubLevelPos = 0;
    mUpgrades.clear();
    mUpgradePos = 0;
    mPendingGroup = nullptr;
    mGoal = 0;
    mExpertGoal = 0;
    mLevelLength = 0.0f;
    if (mMode == kLevelModeEndless)
        LoadEndless(stage, level);
    else
        LoadCareerLevel();
    LoadCurrentLayout();
}

void TLevel::LoadCareerLevel()
{
    TXmlNode* stages = Find(Find(&mDocument, kCareerRoot), "stages");
    TXmlNode* stage = NthChildNamed(stages, "diner_stage", mStageIndex);
    mLevels = ListChildren(Find(stage, "levels"));
    int remaining = mLevelIndex;
    // Elements with other names are passed over without being counted. With mLevelIndex 1 and the
    // children level, other, level, remaining goes 1, 0, 0, -1 and mLevelPos ends at 2; a negative
    // index finds no level.
    for (size_t i = 0; i < mLevels.size() && remaining >= 0; ++i) {
        if (!IsLevelName(mLevels[i].name) || remaining-- > 0)
            continue;
        mLevel = mLevels[i].node;
        mLevelPos = i;
    }
    ReadCareerLevel();
}

void TLevel::ReadCareerLevel()
{
    mGroups = ListChildren(Find(mLevel, "groups"));
    mGroupPos = 0;
    mLevelLength = 0.0f;
    for (const TXmlChild& group : mGroups)
        mLevelLength += FloatAttribute(group.node, "queueTimeMS") * kSecondsPerMs;
    mGoal = IntAttribute(mLevel, "minimumTip");
    mExpertGoal = IntAttribute(mLevel, "bonusGoal");
}

void TLevel::LoadEndless(int stage, int level)
{
    TXmlNode* stages = Find(Find(&mDocument, kEndlessRoot), "endlessStages");
    TXmlNode* stageNode = NthChildNamed(stages, "endlessStage", stage);
    // The star count is settled from the general to the particular: the default of 3, then the
    // stage's number, then the level's. A value of 0 or below leaves the earlier one standing.
    if (IntAttribute(stageNode, "numStars") > 0)
        mStarCount = IntAttribute(stageNode, "numStars");
    mLevel = NthChildNamed(Find(stageNode, "endlessLevels"), "endlessLevel", level);
    if (IntAttribute(mLevel, "numStars") > 0)
        mStarCount = IntAttribute(mLevel, "numStars");
    mDifficultyIncrease = MsAttributeSeconds(mLevel, "difficultyIncreaseMS");
    if (mLevel) {
        mTimeMultiplier = FloatAttribute(mLevel, "startingTimeMultiplier");
        mMultiplierDecrease = FloatAttribute(mLevel, "timeMultiplierDecrease");
        mMultiplierMinimum = FloatAttribute(mLevel, "timeMultiplierMinimum");
    }
    mUpgrades = ListChildren(Find(mLevel, "tableUpgrades"));
    mUpgradePos = 0;
    // A sub-level that adds nothing to the goal would be passed again on every tick.
    for (const TXmlChild& child : ListChildren(Find(mLevel, "subLevels"))) {
        if (child.name != "subLevel")
            continue;
        if (IntAttribute(child.node, "goal") > 0)
            mSubLevels.push_back(child.node);
        else
            DebugLog("endless.xml: a subLevel without a goal above 0 is skipped");
    }
    mSubLevelPos = 0;
    mGoal = IntAttribute(CurrentSubLevel(), "goal");
    mExpertGoal = 0;
}

TXmlNode* TLevel::CurrentSubLevel() const
{
    return mSubLevelPos < mSubLevels.size() ? mSubLevels[mSubLevelPos] : nullptr;
}

void TLevel::LoadCurrentLayout()
{
    // Without a level element the grid keeps what it held before.
    if (mLevel)
        mLayout.Load(mLevel->GetAttribute("layoutFile"), mFiles);
}

void TLevel::Begin()
{
    mTimeSinceLastGroup = 0.0f;
    // NextGroup sets the delay from the chosen group, so the endless reset has to follow it. With
    // a delay of 0 the first endless group is due on the first tick with a positive dt; a career
    // group waits out its own queue time.
    NextGroup();
    if (mMode == kLevelModeEndless)
        mNextGroupDelay = 0.0f;
    mDifficultyTimer = 0.0f;
    mSpeedUpPeriod = mDifficultyIncrease;
}

void TLevel::NextGroup()
{
    mNextGroupDelay = 0.0f;
    mPendingGroup = nullptr;
    mPendingRandom = false;
    if (mMode == kLevelModeEndless) {
        // The groups come from the sub-level that is current at this moment; a group chosen before
        // NextSubLevel stays pending and is still sent.
        TXmlNode* groups = Find(CurrentSubLevel(), "randomGroups");
        const std::vector<TXmlChild> children = ListChildren(groups);
        int sum = 0;
        for (const TXmlChild& child : children) {
            if (child.name == "randomGroup")
                sum = SaturatingAdd(sum, std::max(0, IntAttribute(child.node, "frequency")));
        }
        // Besides leaving nothing to send, a sum of 0 would make the modulo below divide by zero.
        if (sum <= 0)
            return;
        // Weighted draw: with frequencies 1 and 3 the sum is 4, so r = 0 takes the first group and
        // r = 1, 2 or 3 the second. Both loops must clamp negative frequencies alike, or the
        // running total would not match the sum.
        const int r = sys::Random() % sum;
        int running = 0;
        for (const TXmlChild& child : children) {
            if (child.name != "randomGroup")
                continue;
            running = SaturatingAdd(running, std::max(0, IntAttribute(child.node, "frequency")));
            if (running > r) {
                mPendingGroup = child.node;
                mPendingRandom = true;
                mNextGroupDelay = MsAttributeSeconds(child.node, "queueTimeMS");
                return;
            }
        }
        return;
    }
    // At the end of the list the pending group stays null, which is what IsQueueEmpty reports.
    if (mGroupPos >= mGroups.size())
        return;
    const TXmlChild& group = mGroups[mGroupPos++];
    mPendingGroup = group.node;
    mPendingRandom = group.name == "randomGroup";
    mNextGroupDelay = MsAttributeSeconds(group.node, "queueTimeMS");
}

bool TLevel::Update(float dt, TGroupQueue& queue)
{
    if (mMode == kLevelModeEndless) {
        mDifficultyTimer += dt;
        if (mDifficultyTimer > mSpeedUpPeriod) {
            // The step is clamped at the minimum: 0.55 less 0.1 with a minimum of 0.5 gives 0.5.
            // Groups already waiting get the new value through the queue, later ones through
            // Spawn.
            mTimeMultiplier -= mMultiplierDecrease;
            if (mTimeMultiplier < mMultiplierMinimum)
                mTimeMultiplier = mMultiplierMinimum;
            mDifficultyTimer = 0.0f;
            mSpeedUpPeriod = mDifficultyIncrease;
            queue.SetTimeMultiplier(mTimeMultiplier);
        }
    }
    mTimeSinceLastGroup += dt;
    if (mNextGroupDelay >= mTimeSinceLastGroup || !mPendingGroup)
        return false;
    // Returning here keeps both the pending group and the elapsed time, so the group is still due
    // on the next tick.
    if (queue.HoldsArrivals())
        return false;
    const bool arrived = Spawn(queue);
    if (!arrived) {
        // A group without a customer would hold the queue (and the level's end) for ever.
        DebugLog("Level: a group without valid customer colours is skipped");
    }
    // Runs after Spawn because it replaces the pending group, and also after a failed one so that
    // the list moves on. The next delay counts from this tick.
    NextGroup();
    mTimeSinceLastGroup = 0.0f;
    return arrived;
}

bool TLevel::Spawn(TGroupQueue& queue)
{
    if (!mPendingGroup)
        return false;
    TGroupArrival arrival;
    arrival.type = mCustomers->GetGroupType(mPendingGroup->GetAttribute("groupType"));
    if (mPendingRandom) {
        arrival.count = kRandomGroupMinCustomers + sys::Random() % kRandomGroupExtraCustomers;
        for (int i = 0; i < arrival.count; ++i)
            arrival.colours[i] = sys::Random() % kCustomerColours;
    } else {
        for (const TXmlChild& child : ListChildren(mPendingGroup->FindChild("customerIDs"))) {
            // The colour array has room for 8, so further customers are left out.
            if (arrival.count >= kMaxGroupCustomers)
                break;
            const int colour = ColourOfWord(child.node->GetText());
            // Unknown words leave no gap: red, an unknown word and blue give a count of 2 with the
            // colours 0 and 1.
            if (colour >= 0)
                arrival.colours[arrival.count++] = colour;
        }
    }
    if (arrival.count == 0)
        return false;
    arrival.stereoMultiplier = mStereoMultiplier;
    arrival.timeMultiplier = mTimeMultiplier;
    arrival.maitredMultiplier = mMaitredMultiplier;
    queue.AddGroup(arrival);
    if (mArrivalSound)
        mArrivalSound->Play(false);
    return true;
}

// Looks at the very next element alone, so an element that is not a level ends the stage even if
// levels follow it. A career without a current level also counts as being on its last one.
bool TLevel::IsLastLevel() const
{
    return mMode == kLevelModeCareer && !(mLevel && mLevelPos + 1 < mLevels.size() && IsLevelName(mLevels[mLevelPos + 1].name));
}

void TLevel::NextLevel()
{
    if (mMode != kLevelModeCareer)
        return;
    ++mLevelIndex;
    // IsLastLevel also guards the access to the next element. On the last level the position
    // stays, and the same element is read again under a higher level index.
    if (!IsLastLevel()) {
        ++mLevelPos;
        mLevel = mLevels[mLevelPos].node;
    }
    ReadCareerLevel();
    LoadCurrentLayout();
}

bool TLevel::NextSubLevel()
{
    if (mMode != kLevelModeEndless || mSubLevels.empty())
        return false;
    // Past the last sub-level its goal is added again: goals of 100 and 150 give 100, 250, 400 and
    // so on. mSubLevelIndex keeps counting while mSubLevelPos stays.
    if (mSubLevelPos + 1 < mSubLevels.size())
        ++mSubLevelPos;
    mGoal = SaturatingAdd(mGoal, IntAttribute(CurrentSubLevel(), "goal"));
    ++mSubLevelIndex;
    return true;
}

void TLevel::Restart()
{
    mGroupPos = 0;
    // Table upgrades load their layouts into the same grid, so the level's own layout has to be
    // read again. Begin must follow a restart to choose the first group anew.
    LoadCurrentLayout();
    // The cursors go back first, so that a restarted endless level starts on its first goal.
    mSubLevelPos = 0;
    mUpgradePos = 0;
    if (mMode == kLevelModeEndless) {
        mGoal = IntAttribute(CurrentSubLevel(), "goal");
    } else {
        mGoal = IntAttribute(mLevel, "minimumTip");
        mExpertGoal = IntAttribute(mLevel, "bonusGoal");
    }
    mDifficultyTimer = 0.0f;
    mSpeedUpPeriod = 0.0f;
    mDifficultyIncrease = 0.0f;
    mMultiplierDecrease = 0.0f;
    mSubLevelIndex = 0;
    mStereoMultiplier = 1.0f;
    mMaitredMultiplier = 1.0f;
    mTimeMultiplier = 1.0f;
    mMultiplierMinimum = 1.0f;
}

bool TLevel::LoadNextUpgradeLayout()
{
    if (!HasTableUpgrade())
        return false;
    // Replaces the current grid, so LayoutTables describes the upgrade from here on. The cursor
    // moves even when the file yields no tables, so one call uses up one upgrade.
    mLayout.Load(mUpgrades[mUpgradePos].node->GetText(), mFiles);
    ++mUpgradePos;
    return true;
}

int TLevel::GetBackgroundState() const
{
    if (mMode == kLevelModeEndless)
        return kEndlessBackgroundState;
    return IntAttribute(mLevel, "bgState");
}

TXmlNode* TLevel::LevelText(const char* which) const
{
    return Find(Find(mLevel, "text"), which);
}

TString TLevel::GetIntroText() const
{
    const TXmlNode* text = LevelText("intro");
    return text ? text->GetText() : TString();
}

TString TLevel::GetResultText(bool succeeded) const
{
    const TXmlNode* text = LevelText(succeeded ? "succeed" : "fail");
    return text ? text->GetText() : TString();
}

TString TLevel::GetDoodle() const
{
    if (!mLevel)
        return TString();
    const TString doodle = mLevel->GetAttribute("doodle");
    if (doodle.IsEmpty() || IsSafeDataName(doodle))
        return doodle;
    DebugLog("career.xml: doodle \"%s\" refused", doodle.CStr());
    return TString();
}

TString TLevel::GetLevelNumberText() const
{
    return TString::FormatString("%d", (mMode == kLevelModeEndless ? mSubLevelIndex : mLevelIndex) + 1);
}

TString TLevel::GetLevelTitleText() const
{
    if (mMode == kLevelModeEndless)
        return TString::FormatString("%d", mSubLevelIndex + 1);
    // The indices count from 0 and the screen from 1: stage 0, level 2 reads "1 - 3".
    return TString::FormatString("%d - %d", mStageIndex + 1, mLevelIndex + 1);
}
