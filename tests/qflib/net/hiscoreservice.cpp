/*
 * Answers the high-score protocol from memory for tests of the client. The loopback server passes
 * a request to Handle, which first applies the fault a test has set and otherwise picks the table
 * list, the scores of a category or a submit by the action parameter. A submit is deciphered,
 * recorded, checked against the known passwords and stored as a row that later score requests
 * return. Rows, passwords, submits and the fault are shared between the test's thread and the
 * server's, so one mutex guards them.
 */
#include "hiscoreservice.h"

#include "stringcipher.h"
#include "xml.h"

#include <algorithm>

namespace {

// Works character by character on the input and not on its own output, so an inserted ampersand is
// not escaped again: a<b becomes a&lt;b.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += ch;
        }
    }
    return out;
}

// A missing parameter reads as the empty string, so callers need one check for both cases.
std::string Param(const TLoopbackRequest& request, const std::string& name)
{
    const auto found = request.query.find(name);
    return found == request.query.end() ? "" : found->second;
}

} // namespace

THiscoreService::THiscoreService(const char* keyText)
    : mKeyText(keyText), mServer([this](const TLoopbackRequest& request) { return Handle(request); })
{
}

// The fault stays in force until the next call. The text is placed between XML tags unchanged, so
// any markup characters in it must already be escaped.
void THiscoreService::SetFault(Fault fault, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFault = fault;
    mFaultText = text;
}

// The row counts as an account row, but no password is stored with it: the first submit with a
// password for that name sets it.
void THiscoreService::AddRow(const std::string& category, const std::string& name, int score, const std::string& guid)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRows[category].push_back({name, score, guid, false});
}

// Returns a copy made under the lock, so a test can read it while further submits come in.
std::vector<THiscoreService::TSubmit> THiscoreService::Submits() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSubmits;
}

std::string THiscoreService::Tables() const
{
    return "<hiscore>\n <tables>\n  <table table=\"daily\" name=\"Today\"/>\n"
           "  <table table=\"ever\" name=\"All time &amp; more\"/>\n </tables>\n</hiscore>\n";
}

// Runs with mMutex held by Handle. A category without rows gives an empty scores element, not an
// error.
std::string THiscoreService::Scores(const TLoopbackRequest& request) const
{
    const std::string category = Param(request, "type");
    if (category.empty())
        return "<hiscore><protocolError>Missing required parameter: type</protocolError></hiscore>";
    const std::string user = Param(request, "username");
    std::vector<TRow> rows;
    const auto found = mRows.find(category);
    if (found != mRows.end())
        rows = found->second;
    // The stable sort keeps equal scores in the order they were stored. Rank is the position in
    // the list, so 50, 50, 30 get ranks 1, 2 and 3.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.score > b.score; });
    std::string answer = "<hiscore><scores>";
    for (size_t i = 0; i < rows.size(); ++i) {
        const TRow& row = rows[i];
        // The account flag marks rows whose name equals the asking user; without a username no row
        // is marked, even one with an empty name.
        answer += "<score rank=\"" + std::to_string(i + 1) + "\" score=\"" + std::to_string(row.score) +
                  "\" name=\"" + Escape(row.name) + "\" data=\"web\" ver=\"1.0\" guid=\"" + row.guid +
                  "\" anonymous=\"" + (row.anonymous ? "true" : "false") + "\" account=\"" +
                  (!user.empty() && row.name == user ? "true" : "false") + "\"/>";
    }
    return answer + "</scores></hiscore>";
}

// Runs with mMutex held by Handle, since it changes the submits, passwords and rows.
std::string THiscoreService::Submit(const TLoopbackRequest& request)
{
    const TStringCipher cipher(mKeyText.c_str());
    const TString plain = cipher.DecryptString(Param(request, "score").c_str());
    TXmlNode document;
    document.ParseString(plain.CStr());
    TXmlNode* record = document.FindChild("score");
    if (!record || record->GetAttribute("guid").IsEmpty())
        return "<hiscore><protocolError>Bad score record</protocolError></hiscore>";
    TSubmit submit;
    submit.plain = plain.CStr();
    record->BeginAttributes();
    TString name;
    TString value;
    while (record->NextAttribute(&name, &value))
        submit.attributes.emplace_back(name.CStr(), value.CStr());
    // Recorded before the password check, so Submits also lists records refused for a wrong
    // password, though these add no row.
    mSubmits.push_back(submit);

    const std::string user = record->GetAttribute("name").CStr();
    bool quoted = false;
    // The flag, not the text, decides whether the record is an account's or anonymous; it stays
    // false unless GetAttribute sets it.
    record->GetAttribute("password", &quoted);
    const bool withPassword = quoted;
    if (withPassword) {
        const std::string password = record->GetAttribute("password").CStr();
        // The first password seen for a name is accepted and kept; later submits under that name
        // must repeat it.
        const auto known = mPasswords.find(user);
        if (known != mPasswords.end() && known->second != password)
            return "<hiscore><message>Wrong &lt;b&gt;name&lt;/b&gt; or password</message>"
                   "<code>hiscore.error.invalidUsernameOrPassword</code></hiscore>";
        mPasswords[user] = password;
    }
    const std::string category = record->GetAttribute("type").CStr();
    const int score = std::atoi(record->GetAttribute("score").CStr());
    std::vector<TRow>& rows = mRows[category];
    rows.push_back({user, score, record->GetAttribute("guid").CStr(), !withPassword});
    // The new row is already in the list but does not count itself, as only strictly higher scores
    // do. With 9 better rows it is echoed as rank 10; with 10 the answer is empty.
    const long better = std::count_if(rows.begin(), rows.end(), [&](const TRow& row) { return row.score > score; });
    if (better >= kMadeTheTable)
        return "<hiscore></hiscore>";
    return "<hiscore><score rank=\"" + std::to_string(better + 1) + "\" score=\"" + std::to_string(score) +
           "\"/></hiscore>";
}

// Holds the lock for the whole answer. Tables, Scores and Submit must not lock again, because
// std::mutex is not recursive.
TLoopbackAnswer THiscoreService::Handle(const TLoopbackRequest& request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    TLoopbackAnswer answer;
    switch (mFault) {
    case Fault::kMessage:
        answer.body = "<hiscore><message>" + mFaultText + "</message></hiscore>";
        return answer;
    case Fault::kProtocolError:
        answer.body = "<hiscore><protocolError>" + mFaultText + "</protocolError></hiscore>";
        return answer;
    case Fault::kErrorPage:
        answer.status = 500;
        answer.body = "<html><body>Internal error</body></html>";
        return answer;
    case Fault::kNotXml:
        answer.body = "Service unavailable";
        return answer;
    // Truncated and held answers are built like good ones and marked at the end, so a submit under
    // either fault is still stored.
    default:
        break;
    }
    const std::string action = Param(request, "action");
    if (request.path != "/go/hiscore")
        answer.status = 404;
    else if (action == "tables")
        answer.body = Tables();
    else if (action == "get")
        answer.body = Scores(request);
    else if (action == "submit")
        answer.body = Submit(request);
    else
        answer.body = "<hiscore><protocolError>Unknown action</protocolError></hiscore>";
    answer.truncate = mFault == Fault::kTruncated;
    answer.hold = mFault == Fault::kHold;
    return answer;
}
