// A high-score service of our own on the loopback address, speaking the client's protocol:
// tables, scores per category, submits of enciphered records, accounts, messages and protocol
// errors, and broken answers on request.
#pragma once
#include "loopbackserver.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class THiscoreService {
public:
    enum class Fault {
        kNone,
        kMessage,        // <message> with the fault text
        kProtocolError,  // <protocolError> with the fault text
        kErrorPage,      // status 500 with an HTML page
        kTruncated,      // half of a good answer
        kNotXml,         // a plain text answer
        kHold,           // a good answer, held until Release
    };

    struct TSubmit {
        std::string plain;                            // the deciphered record
        std::vector<std::pair<std::string, std::string>> attributes;  // in record order
    };

    static constexpr int kMadeTheTable = 10;  // a submitted score within the top 10 is echoed

    explicit THiscoreService(const char* keyText);

    // The service's address, ready for hiscoreserver.txt.
    std::string Address() const { return mServer.Address("/go/hiscore"); }
    void SetFault(Fault fault, const std::string& text = "");
    // A stored row of category; account rows name a user with a password.
    void AddRow(const std::string& category, const std::string& name, int score, const std::string& guid);
    std::vector<TLoopbackRequest> Requests() const { return mServer.Requests(); }
    std::vector<TSubmit> Submits() const;
    TLoopbackServer& Server() { return mServer; }

private:
    struct TRow {
        std::string name;
        int score;
        std::string guid;
        bool anonymous;
    };

    TLoopbackAnswer Handle(const TLoopbackRequest& request);
    std::string Tables() const;
    std::string Scores(const TLoopbackRequest& request) const;
    std::string Submit(const TLoopbackRequest& request);

    std::string mKeyText;
    mutable std::mutex mMutex;
    Fault mFault = Fault::kNone;
    std::string mFaultText;
    std::map<std::string, std::vector<TRow>> mRows;
    std::map<std::string, std::string> mPasswords;  // user name -> password
    std::vector<TSubmit> mSubmits;
    TLoopbackServer mServer;  // last: its threads see everything above built
};
