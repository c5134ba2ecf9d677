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

namespace {

constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmUser = 0x0400;
constexpr uint32_t kGameStart = 7;
constexpr int kChannel = 3;

void Put(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Get(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// One record of `size` bytes: the message and the first bytes of `text` as its parameters.
void SendRecord(uint32_t message, const char* text, std::size_t size)
{
    unsigned char record[16] = {};
    Put(record, message);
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
        unsigned char record[12];
        Put(record, kWmUser);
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
    const char* fd = std::getenv("QUORVEL_HOST_FD");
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
        unsigned char record[12];
        const ssize_t got = recv(kChannel, record, sizeof record, 0);
        if (got <= 0)
            return 0;
        if (got != 12)
            continue;
        const uint32_t message = Get(record);
        if (message == kWmQuit)
            return 0;
        if (message == kWmUser && Get(record + 4) == kGameStart) {
            SendText("ScoreSubmit(\"<game><score>120</score><time>95</time></game>\")");
            SendText("GameEnd(\"<gamedata></gamedata>\")");
            return 0;
        }
    }
}
