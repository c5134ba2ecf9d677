// The high-score client: score tables and submissions through the on-line service (or the
// outside library when it is present), the player's local scores and remembered accounts.
#pragma once
#include "tstring.h"

#include <cstdint>
#include <memory>

// One row of a score table.
class THiscoreEntry {
public:
    int mRank = 0;       // 1-based place in its table
    int mScore = 0;
    TString mName;
    TString mData;       // free text of the game, such as "web"
    TString mVer;        // program version that made the score
    bool mAnonymous = true;
    bool mSubmitted = false;
    TString mGuid;       // 32 lower-case hexadecimal characters
};

constexpr int kHiscoreRequestSubmit = 0;
constexpr int kHiscoreRequestScores = 1;
constexpr int kHiscoreRequestTables = 2;

constexpr int kHiscorePollDone = 0;
constexpr int kHiscorePollPending = 1;
constexpr int kHiscorePollFailed = 2;

constexpr int kHiscorePropertyLanguage = 0;
constexpr int kHiscorePropertyPlayerName = 1;
constexpr int kHiscorePropertyCategory = 2;

constexpr int kHiscorePlayerLocal = 0;       // GetPlayerScore: the score to offer for submission
constexpr int kHiscorePlayerDownloaded = 1;  // GetPlayerScore: the player's row in the last table

constexpr int kMaxLocalScores = 500;         // rows kept per local table, and asked of the service
constexpr int kMaxServerAddressLength = 511; // first line of hiscoreserver.txt
constexpr char kHiscoreDefaultAddress[] = "https://www.quillfen.com/go/hiscore";
constexpr char kHiscoreSettingsFile[] = "hiscore.xml";
constexpr char kHiscoreServerFile[] = "hiscoreserver.txt";
constexpr char kHiscoreConnectFailure[] = "Unable to connect to server. Please try again later.";

struct THiscoreClientData;

class THiscoreClient {
public:
    // Reads hiscore.xml, hiscoreserver.txt and the outside library from folder (ending in '/';
    // null: the program folder). keyText keys the score records' cipher.
    THiscoreClient(const char* game, const char* keyText, const char* version, const char* folder = nullptr);
    // Frees the tables, accounts and request; frees the outside server and unloads the library.
    virtual ~THiscoreClient();

    THiscoreClient(const THiscoreClient&) = delete;
    THiscoreClient& operator=(const THiscoreClient&) = delete;

    // kHiscorePropertyLanguage (ignored while hiscore.xml locks it), ...PlayerName (also clears
    // the account user name), ...Category.
    void SetProperty(int kind, const char* text);

    // Starts the request for the list of tables.
    void RequestTables();
    int GetTableCount() const;
    // The display name of a table, cut to size - 1 characters; false for a bad index or buffer.
    bool GetTableName(int index, char* buffer, int size) const;

    // Starts the request for one table (an index outside the list sends no table id).
    void RequestScores(int tableIndex);
    // Submits the player's first unsubmitted local score of the category; false when there is none.
    bool SubmitScore(const char* name, const char* password, bool remember);
    // The same under a typed name without an account, leaving the remembered account as it is.
    bool SubmitNamedScore(const char* name);
    // kHiscorePollDone, ...Pending or ...Failed (message then holds the text to show). scoreEcho
    // (may be null) tells whether a submitted score made the table.
    int Poll(char* message, int size, bool* scoreEcho);

    // Adds a local score of the current player to the current category's table.
    void AddLocalScore(int score, const char* data);
    // Rows of the current category's local table, or of the downloaded table.
    int GetScoreCount(bool local) const;
    // One row; texts cut to size - 1; any out may be null. False for a bad index or no table.
    bool GetScore(bool local, int index, int* rank, char* name, int nameSize, bool* anonymous, int* score,
                  char* data, int dataSize) const;
    // kHiscorePlayerLocal or kHiscorePlayerDownloaded; false when there is no such score.
    bool GetPlayerScore(int kind, int* score, int* rank, char* data, int dataSize) const;
    // The current player's remembered account; false when there is none.
    bool GetAccount(char* name, int nameSize, char* password, int passwordSize) const;

    // The service address in force (the default or the first line of hiscoreserver.txt).
    const char* GetServiceAddress() const;

private:
    // Sends the first unsubmitted score; false when there is none.
    bool SendScore(const char* name, const char* password);

    std::unique_ptr<THiscoreClientData> mData;
};

// A new GUID: 16 unpredictable bytes.
void CreateGuid(uint8_t out[16]);
// A new GUID as "%08x%08x%08x%08x" of its four little-endian words.
TString CreateGuidText();
