// Input layout: one selector byte, then the rest. Selector 0: a command line. Otherwise the
// rest is cut into packets (a length byte, then that many bytes) sent over a host channel to
// the in-memory window system, whose messages are pumped and dispatched to the host link; key
// strokes made from the bytes go through the same queue.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "debug.h"
#include "hostlink.h"
#include "platform.h"
#include "platform/platformdata.h"
#include "sys/fakewindow.h"
#include "sys/hostchannel.h"

namespace {

constexpr int kMaxPackets = 64; // per input, so one input stays quick

int64_t FuzzProc(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (message == sys::kWmUser) HostOnCommand(static_cast<uint32_t>(wParam % 12), static_cast<uint64_t>(lParam));
    return sys::GetWindowSystem()->DefWindowProc(window, message, wParam, lParam);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool logStarted = [] {
        StartLog("/tmp/qf-platform-fuzz");
        return true;
    }();
    (void)logStarted;
    if (size == 0) return 0;
    if (data[0] == 0) {
        std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
        SplitCommandLine(line.c_str());
        ParseEngineOptions(line.c_str());
        return 0;
    }
    sys::TFakeWindowSystem windows;
    sys::SetWindowSystem(&windows);
    HostLinkReset();
    HostLinkEnable();
    sys::TWindowParams params;
    sys::WindowHandle window = windows.CreateWindow(params, FuzzProc);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return 0;
    windows.AttachHostChannel(std::make_unique<sys::THostChannel>(fds[0]), 0x77, window);
    size_t at = 1;
    for (int packet = 0; packet < kMaxPackets && at < size; ++packet) {
        size_t length = data[at++] % 24;
        if (length > size - at) length = size - at;
        send(fds[1], data + at, length, MSG_DONTWAIT);
        if (length > 0) {
            windows.InjectKey(window, data[at], (data[at] & 1) != 0, data[at] >> 5, data[at], (data[at] & 2) != 0);
        }
        at += length;
        sys::TMessage message;
        while (windows.PeekMessage(&message, true)) {
            windows.TranslateMessage(message);
            windows.DispatchMessage(message);
        }
    }
    close(fds[1]);
    sys::TMessage message;
    while (windows.PeekMessage(&message, true))
        windows.DispatchMessage(message);
    HostLinkReset();
    sys::SetWindowSystem(nullptr);
    return 0;
}
