// A small HTTP server on 127.0.0.1 for tests: binds a free port, answers each connection on a
// thread of its own through a handler, and stops by itself (every wait is bounded).
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TLoopbackRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    std::map<std::string, std::string> query;    // decoded names and values
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct TLoopbackAnswer {
    int status = 200;
    std::string body;
    bool truncate = false;  // announce the whole length, send half, close
    bool hold = false;      // wait for Release (or the server's end) before answering
};

class TLoopbackServer {
public:
    using Handler = std::function<TLoopbackAnswer(const TLoopbackRequest&)>;

    static constexpr int kMaxConnections = 64;     // a test never needs more
    static constexpr int kPollMs = 20;             // how often the accept loop sees the stop flag
    static constexpr int kReadTimeoutMs = 5000;    // a client that stops sending is dropped
    static constexpr int kMaxHoldMs = 20000;       // a held answer goes out at the latest then

    explicit TLoopbackServer(Handler handler);
    ~TLoopbackServer();

    int Port() const { return mPort; }
    // "http://127.0.0.1:port" followed by path.
    std::string Address(const std::string& path) const;
    // Requests seen so far, in arrival order.
    std::vector<TLoopbackRequest> Requests() const;
    // Blocks until count requests have arrived (bounded); false on time-out.
    bool WaitForRequests(size_t count) const;
    // Lets held answers go.
    void Release();

    // Decodes %XX and '+' of a query component.
    static std::string Decode(const std::string& text);

private:
    void AcceptLoop();
    void Serve(int socket);
    bool ReadRequest(int socket, TLoopbackRequest& request);

    Handler mHandler;
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    bool mReleased = false;
    std::vector<TLoopbackRequest> mRequests;
    std::vector<std::thread> mConnections;
    std::thread mAcceptor;
};
