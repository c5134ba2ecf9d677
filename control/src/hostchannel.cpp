/*
 * Carries fixed-size records over a sequenced-packet socket pair, where one send is one packet and
 * one receive takes one packet. `Open` keeps one end in `mFd` and returns the other, which the
 * caller must then look after. While `mFd` is -1, `Send` fails and `Receive` reports closed; a
 * closed result does not reset `mFd`, so the caller still has to call `Close`.
 */
#include "hostchannel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorvelctl {
namespace {

// Lowest descriptor the game's end is moved to, clear of the standard three and of 3.
constexpr int kFirstFreeFd = 10;

} // namespace

THostChannel::~THostChannel()
{
    Close();
}

int THostChannel::Open()
{
    Close();
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return -1;
    int gameEnd = fds[1];
    if (gameEnd == kGameChannelFd) {
        gameEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, kFirstFreeFd);
        close(fds[1]);
        if (gameEnd < 0) {
            close(fds[0]);
            return -1;
        }
    }
    // The game reads its end blocking; only ours stays non-blocking.
    fcntl(gameEnd, F_SETFL, fcntl(gameEnd, F_GETFL) & ~O_NONBLOCK);
    mFd = fds[0];
    return gameEnd;
}

bool THostChannel::Send(const TChannelRecord& record)
{
    if (mFd < 0)
        return false;
    uint8_t bytes[hostwire::kRecordSize];
    hostwire::EncodeRecord(record, bytes);
    // Without MSG_NOSIGNAL, writing after the game has gone would raise SIGPIPE in the host
    // process instead of returning false.
    return send(mFd, bytes, sizeof bytes, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof bytes);
}

EReceive THostChannel::Receive(TChannelRecord& record)
{
    for (;;) {
        if (mFd < 0)
            return EReceive::kClosed;
        uint8_t bytes[hostwire::kRecordSize + 1];
        // MSG_TRUNC makes `got` the packet's real length, so an oversized packet fails the size
        // check below and is not taken for a record.
        const ssize_t got = recv(mFd, bytes, sizeof bytes, MSG_DONTWAIT | MSG_TRUNC);
        if (got == 0)
            return EReceive::kClosed;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? EReceive::kNothing : EReceive::kClosed;
        }
        if (got != static_cast<ssize_t>(hostwire::kRecordSize))
            continue;
        record = hostwire::DecodeRecord(bytes);
        return EReceive::kRecord;
    }
}

void THostChannel::Close()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
}

} // namespace quorvelctl
