/*
 * Turns the customer document into the settings of one group type at a time. The constructor
 * parses the text and reads the defaults once. GetGroupType copies them, lays the matching type's
 * values over the copy and scales the state times last. The parsed document is kept because each
 * request searches it again.
 */
#include "data/customerconfig.h"

#include "debug.h"

#include "data/datatext.h"
#include "data/xmlchildren.h"

#include <cstring>

namespace {

// In the order of TGroupStateId, because GroupStateFromId returns the index as the state number.
const char* const kStateIds[kGroupStateCount] = {
    "waiting", "deciding", "ready", "ordered", "eating", "check", "scoring", "leaving", "ditching", "snack",
};

// The number attributes of a group type and the fields they set.
struct TNumberKey {
    const char* name;
    float TGroupType::*field;
};

// ReadGroupType tries each attribute against this table, so a new float setting needs just a field
// and a row here.
const TNumberKey kNumberKeys[] = {
    {"timeMood", &TGroupType::timeMood},
    {"colorMood", &TGroupType::colorMood},
    {"baseTip", &TGroupType::baseTip},
    {"moodTip", &TGroupType::moodTip},
    {"slowness", &TGroupType::slowness},
    {"patience", &TGroupType::patience},
    {"leavePenalty", &TGroupType::leavePenalty},
    {"minMS", &TGroupType::minMS},
};

void CopyGraphicType(const TString& value, TGroupType& record)
{
    // The name becomes a picture folder: one that could leave it reads as no picture.
    if (!IsSafeDataName(value.SubString(0, kGraphicTypeChars - 1))) {
        DebugLog("customer.xml: graphicType \"%s\" refused", value.CStr());
        // A refused name also clears a picture inherited from the defaults.
        record.graphicType[0] = 0;
        return;
    }
    std::strncpy(record.graphicType, value.CStr(), kGraphicTypeChars - 1);
    // strncpy writes no terminator when the name has 127 characters or more, so the last place is
    // set by hand.
    record.graphicType[kGraphicTypeChars - 1] = 0;
}

void ReadStates(TXmlNode* states, TGroupType& record)
{
    for (const TXmlChild& child : ListChildren(states)) {
        const bool passive = child.name == "passiveState";
        if (!passive && child.name != "activeState")
            continue;
        const int state = GroupStateFromId(child.node->GetAttribute("id"));
        if (state < 0)
            continue;
        // Written over what the record already holds: a type that gives only madMS keeps the
        // default happyMS and durationMS. The passive flag is replaced each time, from the
        // element's name.
        TGroupStateSettings& settings = record.states[state];
        settings.passive = passive;
        child.node->BeginAttributes();
        TString name;
        TString value;
        while (child.node->NextAttribute(&name, &value)) {
            if (name == "happyMS")
                settings.happyMS = DataTextToFloat(value);
            else if (name == "madMS")
                settings.madMS = DataTextToFloat(value);
            else if (name == "durationMS")
                settings.durationMS = DataTextToFloat(value);
        }
    }
}

} // namespace

int GroupStateFromId(const TString& id)
{
    for (int state = 0; state < kGroupStateCount; ++state) {
        if (id == kStateIds[state])
            return state;
    }
    return -1;
}

TCustomerConfig::TCustomerConfig(const char* documentText)
{
    mDocument.ParseString(documentText ? documentText : "");
    ReadDefaults();
}

void TCustomerConfig::ReadDefaults()
{
    mDefaults = TGroupType();
    TXmlNode* root = mDocument.FindChild(kCustomerConfigRoot);
    if (root)
        ReadGroupType(root->FindChild("groupDefaults"), mDefaults);
}

void TCustomerConfig::ReadGroupType(TXmlNode* element, TGroupType& record)
{
    if (!element)
        return;
    element->BeginAttributes();
    TString name;
    TString value;
    while (element->NextAttribute(&name, &value)) {
        if (name == "graphicType") {
            CopyGraphicType(value, record);
            continue;
        }
        for (const TNumberKey& key : kNumberKeys) {
            if (name == key.name)
                record.*key.field = DataTextToFloat(value);
        }
    }
    if (TXmlNode* states = element->FindChild("groupStates"))
        ReadStates(states, record);
}

TGroupType TCustomerConfig::GetGroupType(const TString& id)
{
    // Works on a copy, so mDefaults stays unscaled for the next request. An unknown id returns the
    // defaults with their times scaled.
    TGroupType type = mDefaults;
    TXmlNode* root = mDocument.FindChild(kCustomerConfigRoot);
    TXmlNode* types = root ? root->FindChild("groupTypes") : nullptr;
    for (const TXmlChild& child : ListChildren(types)) {
        if (child.node->GetAttribute("id") == id) {
            ReadGroupType(child.node, type);
            // The first type with this id wins; later duplicates are not read.
            break;
        }
    }
    for (TGroupStateSettings& state : type.states) {
        // Scaling waits until both layers are merged, since times and factors may come from
        // either. A default happyMS of 2000 in a passive state becomes 3000 for a type with
        // patience 1.5; a factor given nowhere is 0 and makes the times 0.
        const float factor = state.passive ? type.patience : type.slowness;
        state.happyMS *= factor;
        state.madMS *= factor;
        state.durationMS *= factor;
    }
    return type;
}
