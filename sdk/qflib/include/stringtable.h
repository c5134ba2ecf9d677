// Labels to display texts, read from assets/strings.xml. A text is a template: %1% to %5%
// stand for call arguments, %name% for the raw text of another entry, %% for one "%".
#pragma once
#include "tstring.h"

#include <map>

class TStringTable {
public:
    static constexpr const char* kMissingText = "#####";  // shown for any unresolvable look-up
    static constexpr int kMaxArguments = 5;               // %1% .. %5%

    TStringTable() = default;
    virtual ~TStringTable() = default;

    // Empties the table; false when the file cannot be opened for reading, else stores every
    // "string" entry of the "stringtable" element (a later id replaces an earlier one).
    bool Load(const char* path);
    // The expanded text of the label, or kMissingText (logged) when the label or any
    // reference in its template cannot be resolved. Arguments are inserted as they stand.
    TString GetString(const TString& label, const TString& first = TString(), const TString& second = TString(),
                      const TString& third = TString(), const TString& fourth = TString(),
                      const TString& fifth = TString()) const;
    // Stores one entry (replacing an earlier one of that label).
    void SetEntry(const TString& label, const TString& text) { mEntries[label] = text; }
    // The raw template of the label, or null.
    const TString* FindEntry(const TString& label) const;

private:
    bool Expand(const TString& templateText, const TString* const* arguments, TString& out) const;

    std::map<TString, TString> mEntries;
};
