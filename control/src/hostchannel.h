// The channel between the control and its game: a socket pair of 12-byte records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvelctl {

constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmUser = 0x0400;
// The game finds its end of the channel at this descriptor (named in QUORVEL_HOST_FD).
constexpr int kGameChannelFd = 3;
constexpr std::size_t kChannelRecordSize = 12;

// One message: what, and its two parameters.
struct TChannelRecord {
    uint32_t mMessage;
    uint32_t mWParam;
    uint32_t mLParam;
};

// Little-endian, whatever the host's order.
void EncodeRecord(const TChannelRecord& record, unsigned char* bytes);
TChannelRecord DecodeRecord(const unsigned char* bytes);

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
