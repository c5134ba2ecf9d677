// The channel between the control and its game: a socket pair of the game's host records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostrecord.h"

namespace quorvelctl {

constexpr uint32_t kWmQuit = hostwire::kMessageQuit;
constexpr uint32_t kWmUser = hostwire::kMessageUser;
constexpr int kGameChannelFd = hostwire::kGameFd;

// One message: what, and its two parameters.
using TChannelRecord = hostwire::TRecord;

enum class EReceive { kRecord, kNothing, kClosed };

// The control's end of the channel; the game's end is handed to the launcher.
class THostChannel {
public:
    THostChannel() = default;
    ~THostChannel();
    THostChannel(const THostChannel&) = delete;
    THostChannel& operator=(const THostChannel&) = delete;

    // Makes a new pair; returns the game's end (never descriptor 3, so that handing it over
    // as 3 always clears its close-on-exec flag), or -1.
    int Open();
    // Open from `Open` until `Close` or the game's end went away.
    bool IsOpen() const { return mFd >= 0; }
    // Our end's descriptor to wait on, or -1.
    int Fd() const { return mFd; }
    // Sends one record without blocking; false when it could not go.
    bool Send(const TChannelRecord& record);
    // Takes the next record without blocking; records of another size are skipped.
    EReceive Receive(TChannelRecord& record);
    // Closes our end; the game then reads the end of the channel.
    void Close();

private:
    int mFd = -1;
};

} // namespace quorvelctl
