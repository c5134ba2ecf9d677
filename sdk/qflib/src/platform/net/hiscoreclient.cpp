/*
 * Runs the high-score protocol, one request at a time. A request method fills the HTTP request,
 * sends it or lets the loaded library send its own, and notes the kind in mRequestKind. The caller
 * then repeats Poll until it stops being pending; TakeAnswer parses the XML according to that
 * kind, so a new request must wait for the previous answer. Table ids come from the tables answer
 * and are needed to ask for the scores of one table. A submit sends the first unsubmitted local
 * entry, which is marked only when the service accepts it.
 */
#include "hiscoreclient.h"

#include "debug.h"
#include "hiscoredata.h"
#include "sys/file.h"
#include "sys/http.h"
#include "sys/path.h"
#include "xml.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kProtocolVersion[] = "1.0";
constexpr char kRecordHeader[] = "<?xml version=\"1.0\"?>\n";
// This and the next text are searched for in the raw answer, so they must match the service's
// wording exactly.
constexpr char kMissingTypeAnswer[] = "Missing required parameter: type";
constexpr char kBadAccountAnswer[] = "hiscore.error.invalidUsernameOrPassword";
constexpr char kBadModeMessage[] = "Score request failed because game mode is not valid";
constexpr char kNoTablesMessage[] = "Score request failed because no category information has been received yet";

// Only https, or plain http to this machine: passwords travel in the requests.
bool IsAcceptedServiceAddress(const std::string& address)
{
    std::string scheme;
    std::string host;
    // An address that cannot be split into scheme and host is refused.
    if (!sys::HttpAddressParts(address, scheme, host))
        return false;
    return scheme == "https" || (scheme == "http" && sys::IsLoopbackHost(host));
}

// Markup tags (from "<" to the next ">") removed, so service texts show as plain text.
TString StripMarkup(const TString& text)
{
    std::string plain;
    const char* p = text.CStr();
    while (*p) {
        // A "<" without a later ">" stays as text: "<b>Hi</b>" becomes "Hi", but "a < b" is
        // unchanged.
        const char* close = *p == '<' ? std::strchr(p, '>') : nullptr;
        if (close) {
            p = close + 1;
            continue;
        }
        plain += *p++;
    }
    return TString(plain.c_str());
}

// A decimal integer with an optional sign, clamped to int; 0 when there is none.
int ParseDecimal(const TString& text)
{
    const char* p = text.CStr();
    // Only leading blanks are skipped, and reading ends at the first character that is not a
    // digit: " -12x" gives -12.
    while (*p == ' ')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping at each digit keeps long input from overflowing. The limit is INT_MAX + 1 so
        // that -2147483648 can still be reached; a positive value is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

void ReadSettingsFile(THiscoreClientData& data, const std::string& folder)
{
    TXmlNode document;
    document.ParseFile((folder + kHiscoreSettingsFile).c_str());
    // A file that yields no root element leaves the built-in language and error text in place.
    const TXmlNode* root = document.FindChild("hiscore");
    if (!root)
        return;
    if (const TXmlNode* language = root->FindChild("language")) {
        data.mLanguage = language->GetText();
        // A language from the file wins over later SetProperty calls.
        data.mLanguageLocked = true;
    }
    if (const TXmlNode* error = root->FindChild("defaulterror"))
        data.mDefaultError = error->GetText();
}

void ReadServerFile(THiscoreClientData& data, const std::string& folder)
{
    std::string text;
    if (!sys::ReadTextFile(folder + kHiscoreServerFile, text))
        return;
    // Only the first line counts, and a carriage return from a Windows line ending is removed
    // because it would become part of the address.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    line.resize(std::min<size_t>(line.size(), kMaxServerAddressLength));
    // The check follows the cut to the maximum length, so it sees exactly the address that will be
    // used. A refused address leaves the default one in force.
    if (!IsAcceptedServiceAddress(line)) {
        DebugLog("HiScore server address refused (only https, or http to this machine)");
        return;
    }
    data.mServiceAddress = line.c_str();
}

const char* OrNull(const TString& text)
{
    return text.IsEmpty() ? nullptr : text.CStr();
}

} // namespace

THiscoreClient::THiscoreClient(const char* game, const char* keyText, const char* version, const char* folder)
    : mData(std::make_unique<THiscoreClientData>(game, keyText, version))
{
    // Without a folder, the library and both settings files are looked for beside the program.
    const std::string where = folder ? folder : sys::ProgramFolder();
    if (!mData->mCipher.IsKeyed())
        DebugLog("HiScore key text is not valid; score records cannot be enciphered");
    mData->mLibrary.Load(where);
    ReadSettingsFile(*mData, where);
    ReadServerFile(*mData, where);
}

THiscoreClient::~THiscoreClient() = default;

void THiscoreClient::SetProperty(int kind, const char* text)
{
    const TString value(text ? text : "");
    switch (kind) {
    case kHiscorePropertyLanguage:
        if (!mData->mLanguageLocked)
            mData->mLanguage = value;
        break;
    case kHiscorePropertyPlayerName:
        mData->mPlayerName = value;
        // The account name belongs to the previous player's submit and must not go out with the
        // new player's score requests.
        mData->mAccountUserName = "";
        break;
    case kHiscorePropertyCategory:
        mData->mCategory = value;
        break;
    default:
        break;
    }
}

const char* THiscoreClient::GetServiceAddress() const
{
    return mData->mServiceAddress.CStr();
}

void THiscoreClientData::OpenRequest()
{
    // All three kinds of request start here, so each carries the language and the protocol
    // version. Parameters of the single request are added afterwards.
    mHttp.Open(mServiceAddress.CStr(), false, nullptr);
    mHttp.AddParam("lang", mLanguage.CStr());
    mHttp.AddParam("ver", kProtocolVersion);
}

void THiscoreClient::RequestTables()
{
    THiscoreClientData& d = *mData;
    d.OpenRequest();
    d.mHttp.AddParam("action", "tables");
    d.mHttp.AddParam("game", d.mGame.CStr());
    // A loaded library sends the request itself and mHttp stays unsent; Poll makes the same choice
    // when it asks for status and contents.
    if (d.mLibrary.IsLoaded())
        d.mLibrary.RequestCategoryInformation(d.mGame.CStr());
    else
        d.mHttp.Send(kHttpOptionNoCache);
    d.mRequestKind = kHiscoreRequestTables;
}

int THiscoreClient::GetTableCount() const
{
    return static_cast<int>(mData->mTables.size());
}

bool THiscoreClient::GetTableName(int index, char* buffer, int size) const
{
    if (index < 0 || index >= GetTableCount())
        return false;
    return CopyToBuffer(mData->mTables[index].mName, buffer, size);
}

void THiscoreClient::RequestScores(int tableIndex)
{
    THiscoreClientData& d = *mData;
    // An index out of range is no error: the request goes out without a table.
    const bool validTable = tableIndex >= 0 && tableIndex < GetTableCount();
    const TString tableId = validTable ? d.mTables[tableIndex].mId : TString();
    d.OpenRequest();
    d.mHttp.AddParam("action", "get");
    d.mHttp.AddParam("game", d.mGame.CStr());
    d.mHttp.AddParam("type", d.mCategory.CStr());
    if (validTable)
        d.mHttp.AddParam("table", tableId.CStr());
    d.mHttp.AddParam("numScores", kMaxLocalScores);
    // Set only after a submit with a password, so the service can be told whose scores are wanted.
    if (!d.mAccountUserName.IsEmpty())
        d.mHttp.AddParam("username", d.mAccountUserName.CStr());
    if (d.mLibrary.IsLoaded())
        d.mLibrary.RequestScores(d.mGame.CStr(), d.mCategory.CStr(), validTable ? tableId.CStr() : nullptr,
                                 OrNull(d.mAccountUserName));
    else
        d.mHttp.Send(kHttpOptionNoCache);
    d.mRequestKind = kHiscoreRequestScores;
}

bool THiscoreClient::SubmitScore(const char* name, const char* password, bool remember)
{
    // Nothing is remembered or forgotten when there was no entry to send.
    if (!SendScore(name, password))
        return false;
    THiscoreClientData& d = *mData;
    // Keyed by the player's name, which may differ from the account's user name. The account is
    // stored before the service has checked it; TakeAnswer removes it if it is rejected.
    if (remember)
        d.mAccounts[d.mPlayerName] = THiscoreAccount{TString(name ? name : ""), TString(password ? password : "")};
    else
        d.mAccounts.erase(d.mPlayerName);
    return true;
}

bool THiscoreClient::SubmitNamedScore(const char* name)
{
    // Null means no password at all, whereas an empty string would still be sent as one.
    return SendScore(name, nullptr);
}

bool THiscoreClient::SendScore(const char* name, const char* password)
{
    THiscoreClientData& d = *mData;
    // Points into the local tables, so it is used only within this call; what must last until the
    // answer is copied below.
    const THiscoreEntry* entry = d.FirstUnsubmitted();
    if (!entry)
        return false;
    const TString userName(name ? name : "");
    const bool withPassword = password != nullptr;

    // The whole entry goes into one XML element, and optional attributes are left out when empty.
    // The name is the one passed in, not the one stored with the entry.
    TXmlNode record(TString("score"));
    record.SetAttribute("guid", entry->mGuid);
    if (!userName.IsEmpty())
        record.SetAttribute("name", userName);
    if (withPassword)
        record.SetAttribute("password", TString(password));
    record.SetAttribute("type", d.mCategory);
    if (!d.mGame.IsEmpty())
        record.SetAttribute("game", d.mGame);
    record.SetAttribute("score", entry->mScore);
    if (!entry->mData.IsEmpty())
        record.SetAttribute("data", entry->mData);
    if (!entry->mVer.IsEmpty())
        record.SetAttribute("ver", entry->mVer);
    TString plain(kRecordHeader);
    plain += record.ToString();
    // The first call has no buffer and only gives the length; the extra byte holds the terminator.
    // The second call must use the same text and options for the size to fit.
    std::vector<char> cipherText(d.mCipher.Encrypt(plain.CStr(), plain.Length(), nullptr, 0, true) + 1, '\0');
    d.mCipher.Encrypt(plain.CStr(), plain.Length(), cipherText.data(), static_cast<int>(cipherText.size()), true);

    d.OpenRequest();
    d.mHttp.AddParam("game", d.mGame.CStr());
    d.mHttp.AddParam("action", "submit");
    d.mHttp.AddParam("score", cipherText.data());
    if (d.mLibrary.IsLoaded())
        d.mLibrary.SubmitScore(d.mGame.CStr(), d.mCategory.CStr(), userName.CStr(), password ? password : "",
                               entry->mGuid.CStr(), entry->mVer.CStr(), entry->mData.CStr(), entry->mScore,
                               d.mKeyText.CStr());
    else
        d.mHttp.Send(kHttpOptionNoCache);
    // A submit without a password also clears the name left by an earlier one.
    d.mAccountUserName = withPassword ? userName : TString("");
    // The player may choose another category before the answer comes, so MarkSubmitted needs the
    // one that was sent.
    d.mSubmitCategory = d.mCategory;
    d.mSubmitGuid = entry->mGuid;
    d.mRequestKind = kHiscoreRequestSubmit;
    return true;
}

bool THiscoreClientData::CheckAnswer(const TXmlNode* root)
{
    THiscoreClientData& d = *this;
    // Cleared for each answer so that an old message is not shown for a new failure.
    d.mUserMessage = "";
    if (!root) {
        DebugLog("HiScore XML parsing error!\n");
        return false;
    }
    // A message makes the answer a failure even if it also holds tables or scores. Unlike a
    // protocol error, it is kept for the player.
    if (const TXmlNode* message = root->FindChild("message")) {
        d.mUserMessage = StripMarkup(message->GetText());
        DebugLog("HiScore User Message: %s\n", d.mUserMessage.CStr());
        return false;
    }
    if (const TXmlNode* error = root->FindChild("protocolError")) {
        DebugLog("HiScore Protocol Error: %s\n", error->GetText().CStr());
        return false;
    }
    return true;
}

void THiscoreClientData::TakeTables(const TXmlNode& root)
{
    THiscoreClientData& d = *this;
    // The old list goes even when the new answer turns out to have no tables.
    d.mTables.clear();
    TXmlNode* tables = root.FindChild("tables");
    if (!tables) {
        DebugLog("HiScore Tables parsed incorrectly\n");
        return;
    }
    bool complete = true;
    tables->BeginChildren();
    TString name;
    TXmlNode* child = nullptr;
    while (tables->NextChild(&name, &child)) {
        const TString id = child->GetAttribute("table");
        if (name != TString("table") || id.IsEmpty()) {
            // A bad child is skipped and the good ones are kept; the flag only leads to a log line
            // after the loop.
            complete = false;
            continue;
        }
        d.mTables.push_back({id, StripMarkup(child->GetAttribute("name"))});
    }
    if (!complete)
        DebugLog("HiScore Tables parsed incorrectly\n");
}

void THiscoreClientData::TakeScores(const TXmlNode& root)
{
    THiscoreClientData& d = *this;
    TXmlNode* scores = root.FindChild("scores");
    if (!scores) {
        DebugLog("HiScores parsed incorrectly\n");
        return;
    }
    // Counts children of every name, so the comparison at the end also notices elements that were
    // not scores.
    const size_t counted = scores->ChildCount();
    scores->BeginChildren();
    TString name;
    TXmlNode* child = nullptr;
    while (scores->NextChild(&name, &child)) {
        if (name != TString("score"))
            continue;
        THiscoreEntry entry;
        entry.mRank = ParseDecimal(child->GetAttribute("rank"));
        entry.mScore = ParseDecimal(child->GetAttribute("score"));
        entry.mName = StripMarkup(child->GetAttribute("name"));
        entry.mData = StripMarkup(child->GetAttribute("data"));
        entry.mVer = child->GetAttribute("ver");
        entry.mGuid = child->GetAttribute("guid");
        entry.mAnonymous = child->GetAttribute("anonymous") == TString("true");
        // The first row marked as the player's own wins. The size before the push is the index
        // this entry will get.
        if (d.mPlayerRow < 0 && child->GetAttribute("account") == TString("true"))
            d.mPlayerRow = static_cast<int>(d.mDownloaded.size());
        d.mDownloaded.push_back(entry);
    }
    // Valid because TakeAnswer emptied the list before this answer was read.
    if (d.mDownloaded.size() != counted)
        DebugLog("HiScores parsed incorrectly\n");
}

void THiscoreClientData::FailureMessage(char* message, int size, bool useUserMessage) const
{
    const THiscoreClientData& d = *this;
    // The built-in text is the last resort: the service's message comes first if allowed, then the
    // default error from the settings file.
    TString text(kHiscoreConnectFailure);
    if (useUserMessage && !d.mUserMessage.IsEmpty())
        text = d.mUserMessage;
    else if (!d.mDefaultError.IsEmpty())
        text = d.mDefaultError;
    CopyToBuffer(text, message, size);
}

int THiscoreClient::Poll(char* message, int size, bool* scoreEcho)
{
    THiscoreClientData& d = *mData;
    if (scoreEcho)
        *scoreEcho = false;
    const int status = d.mLibrary.IsLoaded() ? d.mLibrary.GetStatus() : d.mHttp.GetStatus();
    if (status == kHttpRunning)
        return kHiscorePollPending;
    if (status != kHttpDone) {
        // No answer was read, so mUserMessage may still hold the text of an earlier one and must
        // not be used.
        d.FailureMessage(message, size, false);
        return kHiscorePollFailed;
    }
    const char* response = d.mLibrary.IsLoaded() ? d.mLibrary.GetContents() : d.mHttp.GetResponse();
    // A null response is handled as empty text, which has no root element and so ends as a
    // failure.
    return d.TakeAnswer(response ? response : "", message, size, scoreEcho);
}

int THiscoreClientData::TakeAnswer(const char* response, char* message, int size, bool* scoreEcho)
{
    THiscoreClientData& d = *this;
    if (scoreEcho)
        *scoreEcho = false;
    // The answer is copied into the client's own data, and the pointer below refers to that copy.
    d.mAnswer = response;
    const char* answer = d.mAnswer.CStr();
    if (d.mRequestKind == kHiscoreRequestScores) {
        // Emptied before the answer is checked, so a failed request leaves no rows or player
        // position from the previous download.
        d.mDownloaded.clear();
        d.mPlayerRow = -1;
    }
    TXmlNode document;
    document.ParseString(answer);
    const TXmlNode* root = document.FindChild("hiscore");
    const bool ok = CheckAnswer(root);
    switch (d.mRequestKind) {
    case kHiscoreRequestTables:
        // Leaving the switch leads to the failure message at the end; the table list stays as it
        // was.
        if (!ok)
            break;
        TakeTables(*root);
        return kHiscorePollDone;
    case kHiscoreRequestScores:
        if (ok) {
            TakeScores(*root);
            return kHiscorePollDone;
        }
        // These texts replace whatever CheckAnswer found. With "type" missing the game mode is
        // blamed; otherwise an empty table list means that RequestTables has not succeeded yet.
        if (std::strstr(answer, kMissingTypeAnswer))
            d.mUserMessage = kBadModeMessage;
        else if (d.mTables.empty())
            d.mUserMessage = kNoTablesMessage;
        break;
    case kHiscoreRequestSubmit:
        if (ok) {
            // Done only on acceptance, so after a failure the same entry is the first unsubmitted
            // one again.
            d.MarkSubmitted();
            if (scoreEcho)
                *scoreEcho = root->FindChild("score") != nullptr;
            return kHiscorePollDone;
        }
        // A rejected name or password is forgotten for this player. Other failures keep the
        // remembered account.
        if (std::strstr(answer, kBadAccountAnswer))
            d.mAccounts.erase(d.mPlayerName);
        break;
    default:
        break;
    }
    FailureMessage(message, size, true);
    return kHiscorePollFailed;
}
