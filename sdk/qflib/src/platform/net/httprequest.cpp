/*
 * Runs HTTP requests in the background, one worker thread for each send. Open and AddParam build
 * up the address or the posted body, Send hands them to a THttpTransfer, and the owner then polls
 * GetStatus until it leaves kHttpRunning and reads the text with GetResponse. A transfer that is
 * replaced is not waited for: it is told to stop and parked in a list, which later Open and Send
 * calls clear of finished workers. Only destroying the request waits for all of them.
 */
#include "httprequest.h"

#include "debug.h"
#include "sys/http.h"
#include "sys/path.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

bool IsUnreserved(unsigned char ch)
{
    // Plain ASCII ranges are used instead of isalnum, so the locale cannot change which bytes
    // UrlEncode leaves as they are.
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
}

} // namespace

// One transfer on its own thread. The owner reads the status and the answer and sets
// abandoned; the worker writes the status last, after the answer is complete.
class THttpTransfer {
public:
    THttpTransfer(sys::HttpTransferSpec spec, std::string outputFile)
        : mSpec(std::move(spec)), mOutputFile(std::move(outputFile))
    {
        // Started in the body, when all the other members are built, because Run uses them at
        // once.
        mThread = std::thread([this] { Run(); });
    }
    ~THttpTransfer()
    {
        // The flag goes up before the join so that the transfer can end early. The join itself
        // cannot be left out: destroying a thread that is still joinable ends the program.
        mAbandoned.store(true, std::memory_order_release);
        if (mThread.joinable())
            mThread.join();
    }

    // The acquire here pairs with the release in Run: whoever sees kHttpDone also sees the
    // complete answer.
    int Status() const { return mStatus.load(std::memory_order_acquire); }
    bool Finished() const { return mFinished.load(std::memory_order_acquire); }
    void Abandon() { mAbandoned.store(true, std::memory_order_release); }
    // Only once Status() is kHttpDone.
    const char* Answer() const { return mAnswer.c_str(); }
    bool ToFile() const { return !mOutputFile.empty(); }

private:
    void Run()
    {
        mStatus.store(Transfer(), std::memory_order_release);
        // Set after the status, as the worker's last act, so JoinFinished can destroy such a
        // transfer with hardly any wait in the join.
        mFinished.store(true, std::memory_order_release);
    }

    int Transfer()
    {
        std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, std::fclose);
        if (!mOutputFile.empty()) {
            file.reset(std::fopen(sys::NativePath(mOutputFile).c_str(), "wb"));
            // An output file that cannot be opened ends the transfer before any network work, with
            // a status of its own.
            if (!file)
                return kHttpFileError;
        }
        const sys::HttpSink sink = [&](const char* data, size_t length) {
            if (file)
                return std::fwrite(data, 1, length, file.get()) == length;
            mAnswer.append(data, length);
            return true;
        };
        const sys::HttpOutcome outcome = sys::HttpPerform(mSpec, sink, mAbandoned);
        // Buffered bytes may reach the disk only on closing, so a full disk can first show up
        // here. release() gives up ownership, which keeps the unique_ptr from closing the file a
        // second time.
        if (file && std::fclose(file.release()) != 0)
            return kHttpError;
        return outcome == sys::HttpOutcome::kDone ? kHttpDone : kHttpError;
    }

    const sys::HttpTransferSpec mSpec;
    const std::string mOutputFile;
    std::string mAnswer;
    std::atomic<int> mStatus{kHttpRunning};
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mAbandoned{false};
    std::thread mThread;
};

TString UrlEncode(const char* value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char* p = value ? value : ""; *p; ++p) {
        // Without the unsigned type, bytes above 127 could be negative and index outside kHex. A
        // byte of 0xE9 gives 14 and 9, so it is written as %E9; a space becomes %20.
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (IsUnreserved(ch)) {
            encoded += static_cast<char>(ch);
            continue;
        }
        encoded += '%';
        encoded += kHex[ch >> 4];
        encoded += kHex[ch & 15];
    }
    return TString(encoded.c_str());
}

THttpRequest::THttpRequest() = default;

THttpRequest::~THttpRequest()
{
    Abandon();
    // Each transfer's destructor sets its abandoned flag and joins its worker.
    mAbandoned.clear();
}

void THttpRequest::Abandon()
{
    if (!mTransfer)
        return;
    mTransfer->Abandon();
    // The move leaves mTransfer null, so until the next Send the status reads kHttpError and there
    // is no response.
    mAbandoned.push_back(std::move(mTransfer));
}

void THttpRequest::JoinFinished()
{
    std::erase_if(mAbandoned, [](const std::unique_ptr<THttpTransfer>& transfer) { return transfer->Finished(); });
}

void THttpRequest::Open(const char* address, bool post, const char* outputFile)
{
    Abandon();
    JoinFinished();
    mAddress = address ? address : "";
    mOutputFile = outputFile ? outputFile : "";
    mPost = post;
    mBody = "";
    mFirstParam = true;
}

void THttpRequest::AddParam(const char* name, const char* value)
{
    TString pair = UrlEncode(name);
    pair += TString("=");
    pair += UrlEncode(value);
    TString& target = mPost ? mBody : mAddress;
    // An address that already carries a query goes on with it.
    const bool opensQuery = mFirstParam && mAddress.FindChar('?') < 0;
    // A posted body starts without a separator. With x=1 and y=2, a GET to an address without a
    // query ends in ?x=1&y=2, while a posted body is x=1&y=2.
    if (!mPost || !mFirstParam)
        target += TString(opensQuery ? "?" : "&");
    target += pair;
    mFirstParam = false;
}

void THttpRequest::AddParam(const char* name, int value)
{
    AddParam(name, TString::FormatString("%d", value).CStr());
}

void THttpRequest::Send(int options)
{
    Abandon();
    JoinFinished();
    sys::HttpTransferSpec spec;
    spec.address = mAddress.CStr();
    spec.post = mPost;
    spec.body = mBody.CStr();
    std::string scheme;
    std::string host;
    sys::HttpAddressParts(spec.address, scheme, host);
    // Secure and posted requests always bypass caches; a plain GET when asked to.
    spec.noCache = (options & kHttpOptionNoCache) != 0 || mPost || scheme == "https";
    spec.agent = kHttpAgent;
    spec.connectTimeoutMs = kHttpConnectTimeoutMs;
    spec.totalTimeoutMs = kHttpTotalTimeoutMs;
    spec.maxAnswerBytes = kHttpMaxAnswerBytes;
    mTransfer = std::make_unique<THttpTransfer>(std::move(spec), std::string(mOutputFile.CStr()));
}

int THttpRequest::GetStatus() const
{
    return mTransfer ? mTransfer->Status() : kHttpError;
}

const char* THttpRequest::GetResponse() const
{
    // Null for an answer written to a file, since its bytes were never kept in memory. Otherwise
    // the text belongs to the transfer, so use or copy it before the next Open or Send.
    if (!mTransfer || mTransfer->Status() != kHttpDone || mTransfer->ToFile())
        return nullptr;
    return mTransfer->Answer();
}
