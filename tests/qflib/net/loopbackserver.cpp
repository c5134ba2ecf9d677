/*
 * Answers HTTP requests on the loopback address, so that client code can be tested over a real
 * socket. One thread accepts connections and gives each a thread of its own, which parses a
 * request, asks the handler for an answer, records the request and sends the reply. mMutex guards
 * the recorded requests and the release flag, and mChanged signals a change of either, waking both
 * tests that wait for requests and connections that hold an answer. The destructor raises the stop
 * flag, frees held answers and joins the threads before it closes the listener.
 */
#include "loopbackserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>

namespace {

std::string Lower(std::string text)
{
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

// A closed connection counts as readable too, so the recv that follows reports the end. A time-out
// or a poll error gives false.
bool WaitReadable(int socket, int timeoutMs)
{
    pollfd entry{socket, POLLIN, 0};
    return poll(&entry, 1, timeoutMs) > 0;
}

void SendAll(int socket, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, so the loop goes on from there. MSG_NOSIGNAL makes
        // a vanished client an error result instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

TLoopbackServer::TLoopbackServer(Handler handler) : mHandler(std::move(handler))
{
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below. If the set-up
    // fails, mPort stays 0 and no thread starts.
    address.sin_port = 0;
    if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(mListener, 16) != 0)
        return;
    socklen_t length = sizeof address;
    getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    mAcceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackServer::~TLoopbackServer()
{
    // The flag is set before Release notifies, so a held connection that wakes finds its condition
    // true. The acceptor is joined first because it is what adds to mConnections, which is then
    // walked without the lock.
    mStop = true;
    Release();
    if (mAcceptor.joinable())
        mAcceptor.join();
    for (std::thread& connection : mConnections)
        connection.join();
    if (mListener >= 0)
        close(mListener);
}

std::string TLoopbackServer::Address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

std::vector<TLoopbackRequest> TLoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

bool TLoopbackServer::WaitForRequests(size_t count) const
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(kMaxHoldMs), [&] { return mRequests.size() >= count; });
}

void TLoopbackServer::Release()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReleased = true;
    mChanged.notify_all();
}

// "a+b%21" gives "a b!". An incomplete or non-hex escape such as "%4" or "%zz" is copied as it
// stands, and decoded output is not decoded again: "%2541" gives "%41".
std::string TLoopbackServer::Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void TLoopbackServer::AcceptLoop()
{
    int accepted = 0;
    while (!mStop) {
        if (!WaitReadable(mListener, kPollMs))
            continue;
        const int connection = accept(mListener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // The 65th connection and later ones are closed without an answer, which bounds the number
        // of threads.
        if (++accepted > kMaxConnections) {
            close(connection);
            continue;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mConnections.emplace_back([this, connection] { Serve(connection); });
    }
}

bool TLoopbackServer::ReadRequest(int socket, TLoopbackRequest& request)
{
    std::string data;
    size_t headEnd;
    char chunk[4096];
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!WaitReadable(socket, kReadTimeoutMs))
            return false;
        const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        data.append(chunk, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request.method = requestLine.substr(0, space1);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // index 4.
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    // lineEnd stands on the line break before the next header. The head was cut before its blank
    // line, so the last header finds no further break and ends the loop. A repeated name keeps its
    // last value.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[Lower(line.substr(0, colon))] = line.substr(line.find_first_not_of(' ', colon + 1));
        lineEnd = next;
    }
    const size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) {
        const std::string query = request.target.substr(question + 1);
        size_t at = 0;
        while (at <= query.size()) {
            size_t amp = query.find('&', at);
            if (amp == std::string::npos)
                amp = query.size();
            // Pairs are split before decoding, so an escaped '&' or '=' stays inside its value. In
            // "a=1&&b" the empty pair is skipped and b gets an empty value.
            const std::string pair = query.substr(at, amp - at);
            const size_t equals = pair.find('=');
            if (!pair.empty())
                request.query[Decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : Decode(pair.substr(equals + 1));
            at = amp + 1;
        }
    }
    // The reads for the head may already have brought in part of the body; only the rest of the
    // announced length is waited for.
    request.body = data.substr(headEnd + 4);
    const auto length = request.headers.find("content-length");
    const size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
    while (request.body.size() < wanted) {
        if (!WaitReadable(socket, kReadTimeoutMs))
            return false;
        const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        request.body.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

void TLoopbackServer::Serve(int socket)
{
    TLoopbackRequest request;
    if (ReadRequest(socket, request)) {
        // The handler runs without the lock, so it may call Requests itself, but handlers of
        // several connections can run at the same time.
        const TLoopbackAnswer answer = mHandler(request);
        {
            std::unique_lock<std::mutex> lock(mMutex);
            // Recorded and signalled before any hold, so a test can wait for a held request to
            // show up and then call Release. The wait gives up the lock meanwhile. mReleased is
            // not reset, so later holds pass straight through.
            mRequests.push_back(request);
            mChanged.notify_all();
            if (answer.hold)
                mChanged.wait_for(lock, std::chrono::milliseconds(kMaxHoldMs), [&] { return mReleased || mStop.load(); });
        }
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
        reply += "Content-Type: text/xml\r\nConnection: close\r\n";
        reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
        reply += answer.truncate ? answer.body.substr(0, answer.body.size() / 2) : answer.body;
        SendAll(socket, reply);
    }
    shutdown(socket, SHUT_RDWR);
    close(socket);
}
