/*
 * Loads label texts from an XML file into a map and builds the string shown for a label. GetString
 * looks up the entry and Expand fills its %...% references from the arguments or from other
 * entries. A missing label or a reference that cannot be resolved turns the whole result into the
 * placeholder text.
 */
#include "stringtable.h"

#include "debug.h"
#include "sys/path.h"
#include "xml.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kNotANumber = -1;
constexpr int kNumberCap = 1000;  // any larger reference number is out of range anyway

// The value of a name made of digits only (capped), else kNotANumber.
int ReferenceNumber(const std::string& name)
{
    if (name.empty())
        return kNotANumber;
    int value = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return kNotANumber;
        // Capping at every digit keeps a long run of digits from overflowing. "12" gives 12, while
        // "2a" is not a number and is treated as an entry name.
        value = std::min(kNumberCap, value * 10 + (c - '0'));
    }
    return value;
}

} // namespace

bool TStringTable::Load(const char* path)
{
    // Clearing first means a failed load leaves an empty table, not the old texts.
    mEntries.clear();
    if (path == nullptr)
        return false;
    TXmlFileStream stream(sys::NativePath(path).c_str());
    if (!stream.IsOpen()) {
        DebugLog("String table %s cannot be read (missing?); every label reads as the placeholder", path);
        return false;
    }
    TXmlNode document;
    document.ParseStream(stream, true);
    TXmlNode* table = document.FindChild("stringtable");
    if (table == nullptr) {
        DebugLog("String table %s holds no <stringtable> element (damaged?); every label reads as the placeholder",
                 path);
        // True means only that the file could be opened; the table is empty here.
        return true;
    }
    TString name;
    TXmlNode* child = nullptr;
    table->BeginChildren();
    while (table->NextChild(&name, &child)) {
        if (name != TString("string"))
            continue;
        // If an id occurs twice, the later text wins.
        mEntries[child->GetAttribute("id")] = child->GetText();
    }
    return true;
}

const TString* TStringTable::FindEntry(const TString& label) const
{
    const auto found = mEntries.find(label);
    return found == mEntries.end() ? nullptr : &found->second;
}

// Replaces %1% with the first argument, %name% with another entry's text and %% with a percent
// sign. "%1% of %2%" with 3 and 7 gives "3 of 7". Inserted text is not expanded again, so entries
// that refer to each other cannot loop. On false, out is unchanged.
bool TStringTable::Expand(const TString& templateText, const TString* const* arguments, TString& out) const
{
    const std::string text = templateText.CStr();
    std::string result;
    size_t position = 0;
    while (position < text.size()) {
        const size_t percent = text.find('%', position);
        if (percent == std::string::npos) {
            result.append(text, position, std::string::npos);
            break;
        }
        result.append(text, position, percent - position);
        const size_t close = text.find('%', percent + 1);
        // A reference without a closing % runs to the end of the text, so "50%" has an empty name
        // there and stays "50%".
        const size_t nameEnd = close == std::string::npos ? text.size() : close;
        const std::string name = text.substr(percent + 1, nameEnd - percent - 1);
        position = close == std::string::npos ? text.size() : close + 1;
        if (name.empty()) {
            result += '%';
        } else if (const int number = ReferenceNumber(name); number != kNotANumber) {
            // Arguments are numbered from 1, so %0% is refused along with numbers that are too
            // high.
            if (number < 1 || number > kMaxArguments)
                return false;
            result += arguments[number - 1]->CStr();
        } else {
            const TString* entry = FindEntry(TString(name.c_str()));
            if (entry == nullptr)
                return false;
            result += entry->CStr();
        }
    }
    out = TString(result.c_str(), static_cast<int>(result.size()));
    return true;
}

TString TStringTable::GetString(const TString& label, const TString& first, const TString& second,
                                const TString& third, const TString& fourth, const TString& fifth) const
{
    // The array only points at the parameters, so it must not be kept beyond this call.
    const TString* const arguments[kMaxArguments] = {&first, &second, &third, &fourth, &fifth};
    const TString* entry = FindEntry(label);
    TString result;
    if (entry != nullptr && Expand(*entry, arguments, result))
        return result;
    DebugLog(" ##### : Missing string for label '%s'", label.CStr());
    return TString(kMissingText);
}
