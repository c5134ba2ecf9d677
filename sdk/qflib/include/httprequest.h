// One HTTP or HTTPS request at a time with form parameters, run in the background on a worker
// thread of its own and polled for its status.
#pragma once
#include "tstring.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int kHttpRunning = 0;    // the transfer is still going
constexpr int kHttpDone = 1;       // the whole answer arrived
constexpr int kHttpError = 2;      // no transfer, or it failed
constexpr int kHttpFileError = 3;  // the output file could not be opened

constexpr int kHttpOptionNoCache = 1;  // Send option: keep the answer out of caches

constexpr uint32_t kHttpConnectTimeoutMs = 10000;   // a service that does not answer in 10 s is down
constexpr uint32_t kHttpTotalTimeoutMs = 30000;     // no score request needs longer
constexpr size_t kHttpMaxAnswerBytes = 1024 * 1024; // far above any table of 500 scores
constexpr char kHttpAgent[] = "qflib";

class THttpTransfer;

class THttpRequest {
public:
    THttpRequest();
    // Abandons a running transfer and waits for every worker to end.
    virtual ~THttpRequest();

    THttpRequest(const THttpRequest&) = delete;
    THttpRequest& operator=(const THttpRequest&) = delete;

    // Starts a new request to the whole address (port included); abandons a running transfer.
    // A non-empty output file receives the answer instead of memory.
    void Open(const char* address, bool post, const char* outputFile);
    // Appends name=value (both encoded) to the query of a GET or the body of a POST.
    void AddParam(const char* name, const char* value);
    void AddParam(const char* name, int value);
    // Abandons a running transfer and starts a new one with the request as it stands.
    void Send(int options);
    // kHttpRunning, kHttpDone, kHttpError or kHttpFileError; kHttpError before any Send.
    int GetStatus() const;
    // The zero-terminated answer once done (in memory), else null. Valid until Open, Send or
    // the destructor.
    const char* GetResponse() const;

    // The address as built so far (query included).
    const TString& GetAddress() const { return mAddress; }

private:
    void Abandon();
    void JoinFinished();

    TString mAddress;
    TString mOutputFile;
    TString mBody;
    bool mFirstParam = true;
    bool mPost = false;
    std::unique_ptr<THttpTransfer> mTransfer;
    std::vector<std::unique_ptr<THttpTransfer>> mAbandoned;  // joined once they end
};

// The value with every byte outside A-Z, a-z, 0-9 and "-._~" written as "%" and two
// upper-case hexadecimal digits.
TString UrlEncode(const char* value);
