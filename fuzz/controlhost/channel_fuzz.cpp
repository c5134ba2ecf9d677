// Input: packets, each a length byte (1 to 255; 0 ends the input) and that many bytes, sent to
// the control's end and to the game's end of a host channel. Each end takes exactly the packets
// of a record's size, decoded, in order, and counts or skips the rest. (An empty packet reads as
// the end of the channel: the socket gives both the same way.)
#include "hostchannel.h"
#include "sys/hostchannel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool SendRaw(int fd, const uint8_t* bytes, size_t length)
{
    return send(fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvelctl::THostChannel control;
    const int gameEnd = control.Open();
    int pair[2];
    if (gameEnd < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        __builtin_trap();
    sys::THostChannel game(pair[0]);
    const int controlEnd = pair[1];

    int malformed = 0;
    int skipped = 0;
    std::vector<sys::THostRecord> records;
    for (size_t at = 0; at < size && data[at] != 0;) {
        const size_t length = data[at++];
        if (at + length > size)
            break;
        const uint8_t* packet = data + at;
        at += length;
        const bool isRecord = length == hostwire::kRecordSize;
        skipped += isRecord ? 0 : 1;
        if (!SendRaw(gameEnd, packet, length) || !SendRaw(controlEnd, packet, length))
            __builtin_trap();

        quorvelctl::TChannelRecord record;
        const quorvelctl::EReceive got = control.Receive(record);
        if (got != (isRecord ? quorvelctl::EReceive::kRecord : quorvelctl::EReceive::kNothing))
            __builtin_trap();
        if (isRecord && !(record == hostwire::DecodeRecord(packet)))
            __builtin_trap();

        records.clear();
        if (!game.Receive(&records, &malformed) || records.size() != (isRecord ? 1u : 0u) || malformed != skipped)
            __builtin_trap();
        if (isRecord && !(records[0] == hostwire::DecodeRecord(packet)))
            __builtin_trap();

        // Each end's own record reaches the other whole.
        if (isRecord && (!control.Send(record) || !game.Send(record)))
            __builtin_trap();
        uint8_t echo[2 * hostwire::kRecordSize];
        if (isRecord && (recv(gameEnd, echo, sizeof echo, MSG_DONTWAIT) != static_cast<ssize_t>(hostwire::kRecordSize) ||
                         !(hostwire::DecodeRecord(echo) == record) ||
                         recv(controlEnd, echo, sizeof echo, MSG_DONTWAIT) != static_cast<ssize_t>(hostwire::kRecordSize) ||
                         !(hostwire::DecodeRecord(echo) == record)))
            __builtin_trap();
    }
    close(gameEnd);
    close(controlEnd);
    quorvelctl::TChannelRecord last;
    std::vector<sys::THostRecord> none;
    if (control.Receive(last) != quorvelctl::EReceive::kClosed || game.Receive(&none, &malformed))
        __builtin_trap();
    return 0;
}
