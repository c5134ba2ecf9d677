/*
 * Tests the HTTP request class against a loopback server, covering parameter encoding, GET and
 * POST, the status while a transfer runs, replaced and destroyed transfers, failures, and answers
 * written to a file. Most tests follow one path: start a server with a handler, Open, AddParam and
 * Send, wait for the status to leave running, then compare the response and what the server saw.
 * Handlers that hold their answer until Release let a test look at a transfer in the middle. With
 * a TLS test server configured, a further test checks that a self-signed certificate is refused.
 */
#include "httprequest.h"

#include "loopbackserver.h"
#include "tempfolder.h"
#include "sys/clock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kWaitStepMs = 1;
constexpr int kMaxWaitSteps = 20000;  // bounded: a transfer that hangs fails the test

// Polls the status until the transfer ends. After 20000 steps of 1 ms, at least 20 seconds, it
// gives up and returns kHttpRunning, which fails the caller's comparison.
int WaitForEnd(const THttpRequest& request)
{
    for (int i = 0; i < kMaxWaitSteps && request.GetStatus() == kHttpRunning; ++i)
        sys::SleepMs(kWaitStepMs);
    return request.GetStatus();
}

// An answer with the given body and otherwise the defaults; handlers change its status, hold or
// truncate where a test needs it.
TLoopbackAnswer Ok(const std::string& body)
{
    TLoopbackAnswer answer;
    answer.body = body;
    return answer;
}

TEST(UrlEncode, KeepsOnlyUnreservedCharacters)
{
    // Letters, digits and the four marks - . _ ~ pass through unchanged.
    EXPECT_STREQ(UrlEncode("aZ09-._~").CStr(), "aZ09-._~");
    // Base64 text and the reserved characters of a query.
    EXPECT_STREQ(UrlEncode("a+b/c=").CStr(), "a%2Bb%2Fc%3D");
    // Each of these becomes a percent sign and two uppercase hex digits; a space becomes %20, not
    // a plus sign.
    EXPECT_STREQ(UrlEncode(" \"#$%&,:;<>?@[\\]^`{|}").CStr(),
                 "%20%22%23%24%25%26%2C%3A%3B%3C%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D");
    // Encoding goes byte by byte: the two UTF-8 bytes of one accented letter give two escapes, and
    // the newline keeps its leading zero as %0A. A null pointer counts as empty text.
    EXPECT_STREQ(UrlEncode("\xc3\xa9\n").CStr(), "%C3%A9%0A");
    EXPECT_STREQ(UrlEncode(nullptr).CStr(), "");
}

TEST(HttpRequest, GetCarriesParametersInTheQuery)
{
    TLoopbackServer server([](const TLoopbackRequest&) { return Ok("<answer/>"); });
    THttpRequest request;
    EXPECT_EQ(request.GetStatus(), kHttpError);  // nothing sent yet
    request.Open(server.Address("/go/hiscore").c_str(), false, nullptr);
    request.AddParam("a", "x y");
    request.AddParam("b", 5);
    // Names are encoded like values. Left as it is, the ampersand would split this parameter in
    // two.
    request.AddParam("n&m", "=");
    request.Send(kHttpOptionNoCache);
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    EXPECT_STREQ(request.GetResponse(), "<answer/>");
    const std::vector<TLoopbackRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/go/hiscore?a=x%20y&b=5&n%26m=%3D");
    EXPECT_EQ(seen[0].headers.at("user-agent"), kHttpAgent);
    EXPECT_EQ(seen[0].headers.at("cache-control"), "no-cache");
}

TEST(HttpRequest, GetParametersJoinAQueryTheAddressAlreadyHolds)
{
    TLoopbackServer server([](const TLoopbackRequest&) { return Ok("<answer/>"); });
    THttpRequest request;
    // The address already has a question mark, so the first added parameter must follow an
    // ampersand instead of a second question mark.
    request.Open(server.Address("/go/hiscore?q=1").c_str(), false, nullptr);
    request.AddParam("a", 1);
    request.AddParam("b", 2);
    request.Send(0);
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    const std::vector<TLoopbackRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/go/hiscore?q=1&a=1&b=2");
}

TEST(HttpRequest, PostCarriesParametersInTheBody)
{
    TLoopbackServer server([](const TLoopbackRequest&) { return Ok("posted"); });
    THttpRequest request;
    request.Open(server.Address("/form").c_str(), true, nullptr);
    request.AddParam("a", "x y");
    request.AddParam("b", 5);
    request.Send(0);
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    EXPECT_STREQ(request.GetResponse(), "posted");
    const std::vector<TLoopbackRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The target stays without a query: the parameters travel in the body, with the same encoding
    // as for GET.
    EXPECT_EQ(seen[0].target, "/form");
    EXPECT_EQ(seen[0].body, "a=x%20y&b=5");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST(HttpRequest, RunningUntilTheAnswerArrives)
{
    TLoopbackServer server([](const TLoopbackRequest&) {
        TLoopbackAnswer answer = Ok("late");
        answer.hold = true;
        return answer;
    });
    THttpRequest request;
    request.Open(server.Address("/slow").c_str(), false, nullptr);
    request.Send(0);
    EXPECT_EQ(request.GetStatus(), kHttpRunning);
    // Once the server has the request and holds its answer, the transfer is surely under way, so
    // the next checks do not depend on timing.
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(request.GetStatus(), kHttpRunning);
    EXPECT_EQ(request.GetResponse(), nullptr);
    server.Release();
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    EXPECT_STREQ(request.GetResponse(), "late");
}

// The first answer is held, so the second Send is certain to happen while the first transfer still
// runs. The same object must then report the second answer alone.
TEST(HttpRequest, NewerSendAbandonsTheRunningTransfer)
{
    TLoopbackServer server([](const TLoopbackRequest& seen) {
        TLoopbackAnswer answer = Ok(seen.path == "/first" ? "first" : "second");
        answer.hold = seen.path == "/first";
        return answer;
    });
    THttpRequest request;
    request.Open(server.Address("/first").c_str(), false, nullptr);
    request.Send(0);
    ASSERT_TRUE(server.WaitForRequests(1));
    request.Open(server.Address("/second").c_str(), false, nullptr);
    request.Send(0);
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    EXPECT_STREQ(request.GetResponse(), "second");
    // Letting the first answer go after the second is done gives it the chance to overwrite the
    // newer response; the pause leaves time for that to show.
    server.Release();
    // The abandoned transfer never becomes visible.
    sys::SleepMs(20);
    EXPECT_STREQ(request.GetResponse(), "second");
}

// The request is destroyed at the end of the inner block, before Release. A destructor that waited
// for the held answer would hang here, so it has to break off the transfer.
TEST(HttpRequest, DestructionWhileRunningJoinsTheWorker)
{
    TLoopbackServer server([](const TLoopbackRequest&) {
        TLoopbackAnswer answer = Ok("never read");
        answer.hold = true;
        return answer;
    });
    {
        THttpRequest request;
        request.Open(server.Address("/held").c_str(), false, nullptr);
        request.Send(0);
        ASSERT_TRUE(server.WaitForRequests(1));
    }
    server.Release();
}

TEST(HttpRequest, FailedAnswersAreErrors)
{
    // One byte over the limit, the smallest answer that must be refused for its size. Declared
    // before the server because the handler refers to it.
    const std::string big(kHttpMaxAnswerBytes + 1, 'x');
    TLoopbackServer server([&](const TLoopbackRequest& seen) {
        TLoopbackAnswer answer = Ok("<hiscore/>");
        if (seen.path == "/missing")
            answer.status = 404;
        else if (seen.path == "/broken")
            answer.status = 500;
        else if (seen.path == "/truncated")
            answer.truncate = true;
        else if (seen.path == "/big")
            answer.body = big;
        return answer;
    });
    // A fresh request for each path, so no result is left over from the one before. Error
    // statuses, a cut-off body and an oversized one all end as kHttpError without a response.
    for (const char* path : {"/missing", "/broken", "/truncated", "/big"}) {
        THttpRequest request;
        request.Open(server.Address(path).c_str(), false, nullptr);
        request.Send(0);
        EXPECT_EQ(WaitForEnd(request), kHttpError) << path;
        EXPECT_EQ(request.GetResponse(), nullptr) << path;
    }
}

TEST(HttpRequest, EmptyAnswerIsDoneWithTheEmptyText)
{
    TLoopbackServer server([](const TLoopbackRequest&) { return Ok(""); });
    THttpRequest request;
    request.Open(server.Address("/").c_str(), false, nullptr);
    request.Send(0);
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    // An empty answer must differ from no answer: the response is a pointer to empty text, whereas
    // a failed transfer gives null.
    ASSERT_NE(request.GetResponse(), nullptr);
    EXPECT_STREQ(request.GetResponse(), "");
}

TEST(HttpRequest, OnlyHttpAndHttpsAddresses)
{
    int closedPort;
    {
        // Starting a server and destroying it yields a port where nothing listens any more, so
        // connecting to it is refused.
        TLoopbackServer gone([](const TLoopbackRequest&) { return Ok(""); });
        closedPort = gone.Port();
    }
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    // Two schemes that are not allowed, one text that is no address, an empty address, and a valid
    // address that refuses the connection. All must end as errors rather than stay running.
    for (const std::string& address : {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                                       std::string("not an address"), std::string(""), refused}) {
        THttpRequest request;
        request.Open(address.c_str(), false, nullptr);
        request.Send(0);
        EXPECT_EQ(WaitForEnd(request), kHttpError) << address;
    }
}

// With a path given to Open, the body goes to that file and GetResponse stays null even though the
// transfer is done.
TEST(HttpRequest, AnswerToAFile)
{
    TLoopbackServer server([](const TLoopbackRequest&) { return Ok("file body"); });
    TTempFolder folder;
    const std::string path = folder.Path() + "answer.bin";
    THttpRequest request;
    request.Open(server.Address("/f").c_str(), false, path.c_str());
    request.Send(0);
    ASSERT_EQ(WaitForEnd(request), kHttpDone);
    EXPECT_EQ(request.GetResponse(), nullptr);
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "file body");

    // The parent folders do not exist, so the file cannot be created. The same request object is
    // opened again, and the failure has its own status, apart from kHttpError.
    const std::string unwritable = folder.Path() + "no/such/folder/answer.bin";
    request.Open(server.Address("/f").c_str(), false, unwritable.c_str());
    request.Send(0);
    EXPECT_EQ(WaitForEnd(request), kHttpFileError);
}

} // namespace

#ifdef QF_TLS_SERVER
#include <cstdio>

namespace {

// A server whose certificate no authority signed is refused during the handshake.
TEST(HttpRequestTls, SelfSignedCertificateIsRefused)
{
    const std::string command = std::string(QF_PYTHON3) + " " + QF_TLS_SERVER + " " + QF_TLS_CERT + " " + QF_TLS_KEY;
    FILE* server = popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    char line[256] = {};
    // The script's first line is its port. Reading it blocks until the script prints it, so the
    // request is not sent too early.
    ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
    const int port = std::atoi(line);
    // The conversion gives 0 for a line that is not a number, so this also catches a script that
    // printed something else.
    ASSERT_GT(port, 0);
    THttpRequest request;
    request.Open(("https://127.0.0.1:" + std::to_string(port) + "/go/hiscore").c_str(), false, nullptr);
    request.Send(0);
    EXPECT_EQ(WaitForEnd(request), kHttpError);
    std::string outcome;
    // Reads until the script closes its output, so the outcome is complete before pclose waits for
    // the process to end.
    while (std::fgets(line, sizeof line, server))
        outcome += line;
    pclose(server);
    // The client, not the server, broke off: it did not trust the certificate.
    EXPECT_NE(outcome.find("refused TLSV1_ALERT_UNKNOWN_CA"), std::string::npos) << outcome;
}

} // namespace
#endif
