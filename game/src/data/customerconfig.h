// The settings of every kind of customer group, from assets/config/customer.xml: defaults laid
// under each group type, with the state times scaled by the type's patience or slowness.
#pragma once
#include "xml.h"

constexpr char kCustomerConfigFile[] = "assets/config/customer.xml";
constexpr char kCustomerConfigRoot[] = "customerConfig";  // its top element
constexpr int kGraphicTypeChars = 128;  // fixed buffer: 127 characters and the terminator
constexpr int kGroupStateCount = 10;

enum TGroupStateId {
    kGroupWaiting = 0,
    kGroupDeciding = 1,
    kGroupReady = 2,
    kGroupOrdered = 3,
    kGroupEating = 4,
    kGroupCheck = 5,
    kGroupScoring = 6,
    kGroupLeaving = 7,
    kGroupDitching = 8,
    kGroupSnack = 9,
};

// The state number of a state id of the file ("waiting" ... "snack"), or -1.
int GroupStateFromId(const TString& id);

struct TGroupStateSettings {
    bool passive = false;  // waits for the player and costs a heart every madMS
    float happyMS = 0.0f;
    float madMS = 0.0f;
    float durationMS = 0.0f;
};

// The settings of one group type; a plain value copied by value.
struct TGroupType {
    char graphicType[kGraphicTypeChars] = {};
    float timeMood = 0.0f;
    float colorMood = 0.0f;
    float baseTip = 0.0f;
    float moodTip = 0.0f;
    float slowness = 0.0f;
    float patience = 0.0f;
    float leavePenalty = 0.0f;
    float minMS = 0.0f;
    TGroupStateSettings states[kGroupStateCount];
};

class TCustomerConfig {
public:
    // Reads a deciphered document text (that of kCustomerConfigFile in the game) and the defaults;
    // an empty text or a missing root or groupDefaults leaves them zero.
    explicit TCustomerConfig(const char* documentText);
    virtual ~TCustomerConfig() = default;
    TCustomerConfig(const TCustomerConfig&) = delete;
    TCustomerConfig& operator=(const TCustomerConfig&) = delete;

    // The defaults with the type's own values laid over them, state times scaled.
    TGroupType GetGroupType(const TString& id);
    // Lays the attributes and groupStates of element over record; nothing for a null element.
    static void ReadGroupType(TXmlNode* element, TGroupType& record);

    const TGroupType& GetDefaults() const { return mDefaults; }

private:
    void ReadDefaults();

    TGroupType mDefaults;
    TXmlNode mDocument;
};
