// The game's end of the host channel: the records of wire/hostrecord.h exchanged with the
// browser control over a socket.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "wire/hostrecord.h"

namespace sys {

using THostRecord = hostwire::TRecord;

class THostChannel {
public:
    // Takes ownership of an open socket.
    explicit THostChannel(int fd);
    virtual ~THostChannel();
    // The channel the control gave this process (QUORVEL_HOST_FD), or null when none.
    static std::unique_ptr<THostChannel> FromEnvironment();

    // Writes one record; false when the channel is closed or the write fails.
    bool Send(const THostRecord& record);
    // Reads every record waiting, without blocking. Records of the wrong size are counted in
    // malformed and dropped. False once the control has closed its end.
    bool Receive(std::vector<THostRecord>* records, int* malformed);
    // The socket, for waiting on input.
    int Descriptor() const { return mFd; }

private:
    int mFd = -1;
    bool mClosed = false;
};

} // namespace sys
