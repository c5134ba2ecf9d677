// HTTP and HTTPS transfers: one blocking transfer per call, run on the caller's thread. Only
// http and https addresses are taken, certificates are always verified.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sys {

struct HttpTransferSpec {
    std::string address;          // whole address, port included
    bool post = false;            // POST the body as a form, else GET
    std::string body;             // form body of a POST
    bool noCache = false;         // ask caches and proxies not to serve or keep the answer
    std::string agent;            // the User-Agent text
    uint32_t connectTimeoutMs = 0;
    uint32_t totalTimeoutMs = 0;
    size_t maxAnswerBytes = 0;    // longer answers fail
};

enum class HttpOutcome {
    kDone,        // the whole answer arrived with a status below 400
    kFailed,      // address, connection, certificate, time-out, status 400 or more
    kTooLarge,    // the answer passed maxAnswerBytes
    kSinkRefused, // the sink asked to stop
    kAbandoned,   // the abandoned flag was set
};

// Receives the answer in pieces; false stops the transfer.
using HttpSink = std::function<bool(const char* data, size_t length)>;

// Runs one transfer to its end. The abandoned flag is watched while it runs.
HttpOutcome HttpPerform(const HttpTransferSpec& spec, const HttpSink& sink, const std::atomic<bool>& abandoned);

// Scheme ("http" or "https", lower case) and host of an address; false when it has neither.
bool HttpAddressParts(std::string_view address, std::string& scheme, std::string& host);

// True for http or https addresses whose host is the loopback interface.
bool IsLoopbackHost(std::string_view host);

} // namespace sys
