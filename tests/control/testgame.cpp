// A stand-in for the game that speaks the host channel: it notes how it was started, sends
// a few texts to the page (two that must never run, then SessionReady), and on the start
// command reports a score and ends.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostrecord.h"

namespace {

constexpr uint32_t kWmQuit = hostwire::kMessageQuit;
constexpr uint32_t kWmUser = hostwire::kMessageUser;
constexpr uint32_t kGameStart = 7;
constexpr int kChannel = hostwire::kGameFd;

// One record of `size` bytes: the message and the first bytes of `text` as its parameters.
void SendRecord(uint32_t message, const char* text, std::size_t size)
{
    uint8_t record[16] = {};
    hostwire::EncodeRecord({message, 0, 0}, record);
    std::memcpy(record + 4, text, std::min<std::size_t>(std::strlen(text), sizeof record - 4));
    send(kChannel, record, size, MSG_NOSIGNAL);
}

// The text and its terminator in 8-byte pieces, 4 in each parameter.
void SendText(const std::string& text)
{
    std::string bytes = text;
    bytes += '\0';
    while (bytes.size() % 8)
        bytes += '\0';
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        uint8_t record[hostwire::kRecordSize];
        hostwire::EncodeRecord({kWmUser, 0, 0}, record);
        std::memcpy(record + 4, bytes.data() + at, 8);
        send(kChannel, record, sizeof record, MSG_NOSIGNAL);
    }
}

void NoteStart(int argc, char** argv)
{
    FILE* out = std::fopen("started.txt", "w");
    if (!out)
        return;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "arg=%s\n", argv[i]);
    char cwd[4096];
    std::fprintf(out, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    const char* fd = std::getenv(hostwire::kFdVariable);
    std::fprintf(out, "fd=%s\n", fd ? fd : "");
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv)
{
    NoteStart(argc, argv);
    // Nothing but the channel reaches the page: not the game's output, not other messages.
    std::printf("GameEnd(\"<gamedata></gamedata>\")\n");
    std::fflush(stdout);
    const std::string tail = "\"<gamedata></gamedata>\")";
    SendRecord(kWmUser + 1, "GameEnd(", 12);
    SendText(tail);
    SendRecord(kWmUser, "GameEnd(", 13);
    SendText(tail);
    SendText("alert(\"not a page call\")");
    SendText("GameEnd(\"<gamedata></gamedata>\")" + std::string(2000, ' '));
    SendText("SessionReady(\"<data></data>\")");
    for (;;) {
        uint8_t bytes[hostwire::kRecordSize];
        const ssize_t got = recv(kChannel, bytes, sizeof bytes, 0);
        if (got <= 0)
            return 0;
        if (got != static_cast<ssize_t>(sizeof bytes))
            continue;
        const hostwire::TRecord record = hostwire::DecodeRecord(bytes);
        if (record.message == kWmQuit)
            return 0;
        if (record.message == kWmUser && record.param1 == kGameStart) {
            SendText("ScoreSubmit(\"<game><score>120</score><time>95</time></game>\")");
            SendText("GameEnd(\"<gamedata></gamedata>\")");
            return 0;
        }
    }
}
