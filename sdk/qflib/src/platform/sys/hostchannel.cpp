// The host channel over a sequenced-packet socket: one record per packet.
#include "sys/hostchannel.h"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace sys {

namespace {
constexpr int kMaxRecordsPerPoll = 256; // the rest waits for the next poll
constexpr int kReceiveBufferSize = 64;  // larger than a record, so oversized packets show
} // namespace

// Takes ownership of fd; the destructor closes it.
THostChannel::THostChannel(int fd) : mFd(fd) {}

THostChannel::~THostChannel()
{
    if (mFd >= 0) close(mFd);
}

std::unique_ptr<THostChannel> THostChannel::FromEnvironment()
{
    const char* text = std::getenv(hostwire::kFdVariable);
    if (text == nullptr || *text == 0) return nullptr;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    // The whole text must be a decimal number from 0 to 1024: 7 passes, while 7x stops at the x
    // and is refused.
    if (*end != 0 || fd < 0 || fd > 1024) return nullptr;
    int type = 0;
    socklen_t length = sizeof type;
    // Asking for the socket type shows that the number names an open socket; a failure leaves the
    // variable set.
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0) return nullptr;
    unsetenv(hostwire::kFdVariable); // programs this one starts must not inherit the channel
    return std::make_unique<THostChannel>(static_cast<int>(fd));
}

bool THostChannel::Send(const THostRecord& record)
{
    if (mFd < 0 || mClosed) return false;
    uint8_t bytes[hostwire::kRecordSize];
    hostwire::EncodeRecord(record, bytes);
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        n = send(mFd, bytes, sizeof bytes, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof bytes);
}

bool THostChannel::Receive(std::vector<THostRecord>* records, int* malformed)
{
    if (mFd < 0 || mClosed) return false;
    for (int i = 0; i < kMaxRecordsPerPoll; ++i) {
        uint8_t buffer[kReceiveBufferSize];
        // MSG_TRUNC returns the packet's real length even when it exceeds the buffer, so the size
        // check below catches oversized packets; MSG_DONTWAIT keeps the poll from blocking.
        ssize_t n = recv(mFd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR) continue;
            // An empty queue ends the poll normally. The remaining errors set mClosed, after which
            // Send and Receive fail at once.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            mClosed = true;
            return false;
        }
        if (n == 0) {
            mClosed = true;
            return false;
        }
        if (n != static_cast<ssize_t>(hostwire::kRecordSize)) {
            if (malformed) ++*malformed;
            continue;
        }
        if (records) records->push_back(hostwire::DecodeRecord(buffer));
    }
    return true;
}

} // namespace sys
