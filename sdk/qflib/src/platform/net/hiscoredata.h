// The high-score client's state, shared by its protocol and its local tables.
#pragma once
#include "hiscoreclient.h"
#include "hiscorelibrary.h"
#include "httprequest.h"
#include "stringcipher.h"

#include <map>
#include <memory>
#include <vector>

class TXmlNode;

struct THiscoreTableInfo {
    TString mId;    // sent back as "table"
    TString mName;  // shown to the player
};

struct THiscoreAccount {
    TString mUserName;
    TString mPassword;
};

struct THiscoreClientData {
public:
    THiscoreClientData(const char* game, const char* keyText, const char* version)
        : mGame(game ? game : ""), mKeyText(keyText ? keyText : ""), mVersion(version ? version : ""),
          mCipher(mKeyText.CStr())
    {
    }

    TString mGame;
    TString mKeyText;
    TString mLanguage = "en";
    TString mVersion;
    TString mPlayerName;
    TString mCategory;
    int mRequestKind = kHiscoreRequestTables;
    THttpRequest mHttp;
    std::vector<THiscoreTableInfo> mTables;
    TString mServiceAddress = kHiscoreDefaultAddress;
    TString mUserMessage;
    TString mAnswer;
    TString mAccountUserName;
    std::vector<THiscoreEntry> mDownloaded;
    int mPlayerRow = -1;
    std::map<TString, std::vector<THiscoreEntry>> mLocalTables;  // descending scores
    std::map<TString, THiscoreAccount> mAccounts;                // by player name
    // The entry being submitted, by category and GUID (tables are rebuilt as scores arrive).
    TString mSubmitCategory;
    TString mSubmitGuid;
    bool mLanguageLocked = false;
    TString mDefaultError;
    TStringCipher mCipher;
    THiscoreLibrary mLibrary;

    // The current category's local table, or null.
    std::vector<THiscoreEntry>* CurrentLocalTable();
    const std::vector<THiscoreEntry>* CurrentLocalTable() const;
    // The current player's first unsubmitted entry of the current category, or null.
    const THiscoreEntry* FirstUnsubmitted() const;
    // Opens a request to the service with the parameters every request starts with.
    void OpenRequest();
    // Handles a complete answer to the last request: kHiscorePollDone or kHiscorePollFailed
    // (message then holds the text to show).
    int TakeAnswer(const char* answer, char* message, int size, bool* scoreEcho);
    // The text to show for a failure: the user message (when asked for and present), else the
    // default error, else the connection failure text.
    void FailureMessage(char* message, int size, bool useUserMessage) const;
    // Marks the entry of the last submit (found by its GUID) as submitted.
    void MarkSubmitted();

private:
    bool CheckAnswer(const TXmlNode* root);
    void TakeTables(const TXmlNode& root);
    void TakeScores(const TXmlNode& root);
};

// Copies text into buffer, cut to size - 1 bytes and terminated; false without a buffer.
bool CopyToBuffer(const TString& text, char* buffer, int size);
