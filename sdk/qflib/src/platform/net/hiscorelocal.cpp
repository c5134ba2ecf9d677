// The high-score client's local tables, downloaded table and remembered accounts.
#include "hiscoreclient.h"

#include "bytereader.h"
#include "hiscoredata.h"

#include <cstring>
#include <random>

bool CopyToBuffer(const TString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    // One byte is held back for the terminator: "abcdef" into a buffer of size 4 copies 3 bytes
    // and gives "abc".
    const int length = std::min(text.Length(), size - 1);
    std::memcpy(buffer, text.CStr(), length);
    buffer[length] = '\0';
    return true;
}

std::vector<THiscoreEntry>* THiscoreClientData::CurrentLocalTable()
{
    // find rather than [] is used, so asking about a category without scores does not add an empty
    // table to the map.
    const auto found = mLocalTables.find(mCategory);
    return found == mLocalTables.end() ? nullptr : &found->second;
}

const std::vector<THiscoreEntry>* THiscoreClientData::CurrentLocalTable() const
{
    const auto found = mLocalTables.find(mCategory);
    return found == mLocalTables.end() ? nullptr : &found->second;
}

// Tables are kept in descending order, so the first match is also the player's best unsubmitted
// score. The pointer leads into the table itself and must not be held across AddLocalScore, which
// rebuilds it.
const THiscoreEntry* THiscoreClientData::FirstUnsubmitted() const
{
    const std::vector<THiscoreEntry>* table = CurrentLocalTable();
    if (!table)
        return nullptr;
    for (const THiscoreEntry& entry : *table) {
        if (entry.mName == mPlayerName && !entry.mSubmitted)
            return &entry;
    }
    return nullptr;
}

// Looks in the category stored with the submit, not the current one, since the player may have
// changed category while the answer was on its way. If newer scores have pushed the entry off the
// table, no GUID matches and nothing changes.
void THiscoreClientData::MarkSubmitted()
{
    const auto found = mLocalTables.find(mSubmitCategory);
    if (found == mLocalTables.end())
        return;
    for (THiscoreEntry& entry : found->second) {
        if (entry.mGuid == mSubmitGuid)
            entry.mSubmitted = true;
    }
}

void CreateGuid(uint8_t out[16])
{
    std::random_device source;
    for (int i = 0; i < 16; i += 4) {
        const uint32_t word = source();
        // Copied as bytes because out carries no promise of alignment for a 32-bit word.
        std::memcpy(out + i, &word, 4);
    }
}

TString CreateGuidText()
{
    uint8_t bytes[16];
    CreateGuid(bytes);
    uint32_t words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = ReadU32LE(bytes + 4 * i);
    // The zero padding keeps the text at 32 digits whatever the values are: a word of 0x1f is
    // written as 0000001f.
    return TString::FormatString("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
}

// Builds a new table in three steps: the entries that stay ahead, the new score, then the rest
// moved down one rank. The finished table is swapped in at the end, which keeps the descending
// order that FirstUnsubmitted and GetPlayerScore rely on.
void THiscoreClient::AddLocalScore(int score, const char* data)
{
    THiscoreClientData& d = *mData;
    THiscoreEntry added;
    added.mScore = score;
    added.mName = d.mPlayerName;
    added.mData = data ? data : "";
    added.mVer = d.mVersion;
    added.mGuid = CreateGuidText();
    added.mAnonymous = true;
    added.mSubmitted = false;

    std::vector<THiscoreEntry>& old = d.mLocalTables[d.mCategory];
    if (old.empty()) {
        added.mRank = 1;
        old.push_back(added);
        return;
    }
    // The table grows by one until it reaches kMaxLocalScores; from then on each score that gets
    // in pushes the last entry out.
    const size_t capacity = std::min(old.size() + 1, static_cast<size_t>(kMaxLocalScores));
    std::vector<THiscoreEntry> table;
    table.reserve(capacity);
    size_t at = 0;
    // Equal scores keep the older entry first.
    while (at < old.size() && old[at].mScore >= score)
        table.push_back(old[at++]);
    // In a full table where no entry scores lower, the loop above has used up all the places, and
    // the new score is dropped.
    if (table.size() < capacity) {
        // The new entry takes the rank of the one it displaces. With scores 50, 40, 30 ranked 1,
        // 2, 3, a new 40 stops at the 30, takes rank 3, and the 30 moves to rank 4.
        added.mRank = at < old.size() ? old[at].mRank : static_cast<int>(old.size()) + 1;
        table.push_back(added);
    }
    for (; at < old.size() && table.size() < capacity; ++at) {
        table.push_back(old[at]);
        table.back().mRank += 1;
    }
    old.swap(table);
}

int THiscoreClient::GetScoreCount(bool local) const
{
    if (!local)
        return static_cast<int>(mData->mDownloaded.size());
    const std::vector<THiscoreEntry>* table = mData->CurrentLocalTable();
    return table ? static_cast<int>(table->size()) : 0;
}

// Every output is optional, and a false return leaves them all untouched. The index counts from 0
// and is separate from the rank, which is read from the entry.
bool THiscoreClient::GetScore(bool local, int index, int* rank, char* name, int nameSize, bool* anonymous, int* score,
                              char* data, int dataSize) const
{
    const std::vector<THiscoreEntry>* table = local ? mData->CurrentLocalTable() : &mData->mDownloaded;
    if (!table || index < 0 || index >= static_cast<int>(table->size()))
        return false;
    const THiscoreEntry& entry = (*table)[index];
    if (rank)
        *rank = entry.mRank;
    CopyToBuffer(entry.mName, name, nameSize);
    if (anonymous)
        *anonymous = entry.mAnonymous;
    if (score)
        *score = entry.mScore;
    CopyToBuffer(entry.mData, data, dataSize);
    return true;
}

bool THiscoreClient::GetPlayerScore(int kind, int* score, int* rank, char* data, int dataSize) const
{
    const THiscoreClientData& d = *mData;
    auto give = [&](const THiscoreEntry& entry) {
        if (score)
            *score = entry.mScore;
        if (rank)
            *rank = entry.mRank;
        CopyToBuffer(entry.mData, data, dataSize);
        return true;
    };
    if (kind == kHiscorePlayerLocal) {
        const THiscoreEntry* entry = d.FirstUnsubmitted();
        return entry ? give(*entry) : false;
    }
    if (kind != kHiscorePlayerDownloaded)
        return false;
    // A row number within the downloaded table settles the matter; the search by name and GUID
    // below runs only without one.
    if (d.mPlayerRow >= 0 && d.mPlayerRow < static_cast<int>(d.mDownloaded.size()))
        return give(d.mDownloaded[d.mPlayerRow]);

    // The service may list the player under an account name, so the account remembered for this
    // player comes first, then mAccountUserName, and the plain player name last.
    TString name = d.mPlayerName;
    const auto account = d.mAccounts.find(d.mPlayerName);
    if (account != d.mAccounts.end())
        name = account->second.mUserName;
    else if (!d.mAccountUserName.IsEmpty())
        name = d.mAccountUserName;
    const std::vector<THiscoreEntry>* local = d.CurrentLocalTable();
    if (!local)
        return false;
    // A matching name is not enough: the row must also share its GUID with a local entry. Local
    // scores descend, so the inner search ends at the first lower one. For a row of 300 and local
    // scores 500, 300, 200, it compares two GUIDs and stops at the 200.
    for (const THiscoreEntry& row : d.mDownloaded) {
        if (row.mName != name)
            continue;
        for (const THiscoreEntry& entry : *local) {
            if (entry.mScore < row.mScore)
                break;
            if (entry.mGuid == row.mGuid)
                return give(row);
        }
    }
    return false;
}

bool THiscoreClient::GetAccount(char* name, int nameSize, char* password, int passwordSize) const
{
    const auto account = mData->mAccounts.find(mData->mPlayerName);
    if (account == mData->mAccounts.end())
        return false;
    CopyToBuffer(account->second.mUserName, name, nameSize);
    CopyToBuffer(account->second.mPassword, password, passwordSize);
    return true;
}
