// The high-score client's state, shared by its protocol and its local tables.
#pragma once
#include "hiscoreclient.h"
#include "hiscorelibrary.h"
#include "httprequest.h"
#include "stringcipher.h"

#include <map>
#include <memory>
#include <vector>

struct THiscoreTableInfo {
    TString mId;    // sent back as "table"
    TString mName;  // shown to the player
};

struct THiscoreAccount {
    TString mUserName;
    TString mPassword;
};

struct THiscoreClientData {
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
    // Marks the entry of the last submit (found by its GUID) as submitted.
    void MarkSubmitted();
};

// Copies text into buffer, cut to size - 1 bytes and terminated; false without a buffer.
bool CopyToBuffer(const TString& text, char* buffer, int size);
