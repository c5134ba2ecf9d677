// Loads arbitrary bytes as the string table, then expands every label it holds (and a few it
// may not) with arguments: a text or the missing-text mark, never out of bounds.
#include "debug.h"
#include "fuzzinput.h"
#include "stringtable.h"
#include "xml.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t kMaxLabels = 64;  // labels expanded per input, so long tables stay quick

// The ids of the table's entries, as the loader walks them.
std::vector<TString> Labels(const uint8_t* data, size_t size)
{
    std::vector<TString> labels = {TString("downloadurl"), TString(""), TString("1")};
    TXmlMemoryStream stream(reinterpret_cast<const char*>(data), size);
    TXmlNode document;
    document.ParseStream(stream, true);
    TXmlNode* table = document.FindChild("stringtable");
    if (table == nullptr)
        return labels;
    TString name;
    TXmlNode* child = nullptr;
    table->BeginChildren();
    while (labels.size() < kMaxLabels && table->NextChild(&name, &child))
        labels.push_back(child->GetAttribute("id"));
    return labels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool logged = (StartLog((FuzzFolder() + "log").c_str()), true);
    (void)logged;
    const std::string path = WriteFuzzFile("strings.xml", data, size);
    TStringTable table;
    if (!table.Load(path.c_str()))
        __builtin_trap();
    const TString argument("%1%%name%");
    for (const TString& label : Labels(data, size)) {
        const TString text = table.GetString(label, argument, TString("two"), TString(), argument, TString("5"));
        if (table.FindEntry(label) == nullptr && text != TString(TStringTable::kMissingText))
            __builtin_trap();
    }
    return 0;
}
