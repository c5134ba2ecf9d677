// eventprobe [COMMAND-LINE OPTIONS]: starts the platform as the engine would (stand-alone, or
// inside the window of -wnd=), with a display that draws nothing, and prints every event other
// than idle and none as one line "type param x y" until the quit event.
#include <cstdio>
#include <string>

#include "platform.h"
#include "stubdisplayhandler.h"
#include "sys/window.h"

namespace {

constexpr int kDisplayWidth = 800; // the engine's logical picture
constexpr int kDisplayHeight = 600;

int ProbeMain(TPlatform* platform, const char* commandLine)
{
    (void)commandLine;
    platform->SetDisplayHandler(new TStubDisplayHandler());
    platform->SetDisplay(kDisplayWidth, kDisplayHeight, false);
    TEvent event;
    for (;;) {
        platform->GetEvent(&event);
        if (event.type == kEventIdle || event.type == kEventNone) continue;
        std::printf("%d %d %d %d\n", event.type, event.param, event.x, event.y);
        std::fflush(stdout);
        if (event.type == kEventQuit) break;
        // As the game's main loop does: a close request becomes a quit.
        if (event.type == kEventClose) sys::GetWindowSystem()->PostQuitMessage(0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine = JoinCommandLine(argc - 1, argv + 1);
    EngineMain(nullptr, nullptr, commandLine.c_str(), 1, ProbeMain, false);
    return 0;
}
