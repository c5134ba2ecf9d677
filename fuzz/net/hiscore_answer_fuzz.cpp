// Service answers of every request kind: the first byte picks the kind, the rest is the answer.
#include "debug.h"
#include "hiscoredata.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// Built on the first call and kept for the whole process, so whatever one answer leaves in the
// client is still there when the next input arrives.
THiscoreClientData& Client()
{
    static THiscoreClientData* data = [] {
        // Lines go to a capped log file, not the console.
        const std::string folder = (std::filesystem::temp_directory_path() / "qf-fuzz-hiscore").string();
        StartLog(folder.c_str());
        auto* made = new THiscoreClientData("quorvel", "QUFBQUFBQUFBQUFBQUFBQQ==", "1.0");
        made->mPlayerName = "Ann";
        made->mCategory = "c";
        THiscoreEntry entry;
        entry.mName = "Ann";
        entry.mGuid = "00000000000000000000000000000001";
        made->mLocalTables["c"].push_back(entry);
        // The submit category and GUID name the entry just stored, so an answer to a submission
        // has a matching local score.
        made->mSubmitCategory = "c";
        made->mSubmitGuid = entry.mGuid;
        return made;
    }();
    return *data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    THiscoreClientData& client = Client();
    // The remainder keeps the kind in 0 to 2: a first byte of 7 gives kind 1.
    client.mRequestKind = data[0] % 3;
    const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
    char message[64];
    bool echo = false;
    client.TakeAnswer(answer.c_str(), message, sizeof message, &echo);
    size_t total = 0;
    for (const THiscoreTableInfo& table : client.mTables)
        total += static_cast<size_t>(table.mId.Length() + table.mName.Length());
    for (const THiscoreEntry& entry : client.mDownloaded)
        total += static_cast<size_t>(entry.mName.Length() + entry.mGuid.Length());
    // The size is cast to int so that a negative row compares as negative and passes; with nothing
    // downloaded, row 0 already traps.
    if (client.mPlayerRow >= static_cast<int>(client.mDownloaded.size()))
        __builtin_trap();
    return total == SIZE_MAX ? 1 : 0;
}
