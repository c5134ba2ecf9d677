/*
 * Runs one HTTP or HTTPS transfer with libcurl and hands the answer to a sink piece by piece.
 * HttpPerform blocks the calling thread; meanwhile libcurl calls OnWrite and OnProgress, which
 * share a TransferState on its stack. A callback can only stop the transfer, so the reason stays
 * in that state or in the abandoned flag, and HttpPerform turns it into an outcome afterwards.
 * HttpAddressParts and IsLoopbackHost let a caller judge an address beforehand.
 */
#include "sys/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace sys {
namespace {

constexpr long kMaxRedirects = 5;  // enough for a moved service, never a loop

// Holds pointers to the caller's sink and flag, so both must outlive the transfer. received counts
// the bytes already offered to the sink.
struct TransferState {
    const HttpSink* sink;
    const std::atomic<bool>* abandoned;
    size_t maxBytes;
    size_t received = 0;
    bool tooLarge = false;
    bool sinkRefused = false;
};

void GlobalStartup()
{
    // curl_global_init has to come before other use of libcurl and is not thread safe in every
    // build, so call_once guards it against concurrent transfers.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t length = size * count;
    // The limit is checked before the sink sees the piece: with maxBytes 1000 and 900 received, a
    // piece of 200 is refused whole.
    if (state->received + length > state->maxBytes) {
        state->tooLarge = true;
        // A return other than the length makes libcurl end the transfer with a write error.
        return 0;
    }
    state->received += length;
    if (!(*state->sink)(data, length)) {
        state->sinkRefused = true;
        return 0;
    }
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<TransferState*>(user);
    // A nonzero value aborts the transfer; libcurl also calls this while no data flows, so a
    // stalled transfer can be abandoned too.
    return state->abandoned->load(std::memory_order_acquire) ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string LowerAscii(std::string text)
{
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

} // namespace

bool HttpAddressParts(std::string_view address, std::string& scheme, std::string& host)
{
    scheme.clear();
    host.clear();
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return false;
    const std::string text(address);
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return false;
    char* part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK)
        return false;
    scheme = LowerAscii(part);
    curl_free(part);
    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK)
        return false;
    host = LowerAscii(part);
    curl_free(part);
    return (scheme == "http" || scheme == "https") && !host.empty();
}

bool IsLoopbackHost(std::string_view host)
{
    // HttpAddressParts gives hosts in lower case and leaves the brackets around IPv6 addresses,
    // which is the form compared here.
    if (host == "localhost" || host == "[::1]")
        return true;
    // Any address of 127.0.0.0/8 written as a dotted quad.
    if (host.substr(0, 4) != "127.")
        return false;
    int dots = 0;
    for (char ch : host) {
        if (ch == '.')
            ++dots;
        else if (ch < '0' || ch > '9')
            return false;
    }
    return dots == 3;
}

HttpOutcome HttpPerform(const HttpTransferSpec& spec, const HttpSink& sink, const std::atomic<bool>& abandoned)
{
    GlobalStartup();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return HttpOutcome::kFailed;
    CURL* h = curl.get();
    TransferState state{&sink, &abandoned, spec.maxAnswerBytes};

    curl_easy_setopt(h, CURLOPT_URL, spec.address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A redirect never moves a request (and what its query carries) onto plain HTTP.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);  // an error page is no answer
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this libcurl may use signals for timeouts, which goes wrong in programs with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, spec.agent.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(spec.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(spec.totalTimeoutMs));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(spec.maxAnswerBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    // Progress calls are off by default, and without them OnProgress would never see the abandoned
    // flag.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);

    curl_slist* headers = nullptr;
    if (spec.noCache) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
    }
    if (spec.post) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl keeps the pointer and does not copy the body, so spec must stay unchanged until
        // curl_easy_perform returns.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, spec.body.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
    }
    std::unique_ptr<curl_slist, HeaderListDeleter> headerList(headers);
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    const CURLcode result = curl_easy_perform(h);
    // The order decides when several reasons hold: abandoning wins over size, and the callbacks'
    // reasons come before the general code, since a stopped write shows up in result only as an
    // error.
    if (abandoned.load(std::memory_order_acquire))
        return HttpOutcome::kAbandoned;
    if (state.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return HttpOutcome::kTooLarge;
    if (state.sinkRefused)
        return HttpOutcome::kSinkRefused;
    if (result != CURLE_OK)
        return HttpOutcome::kFailed;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status >= 400 ? HttpOutcome::kFailed : HttpOutcome::kDone;
}

} // namespace sys
