// pagehost CONTROL [Name=Value ...]: stands in for a page that embeds the control. It loads
// the control from its file, gives it a window and the parameters, prints every script call
// the page would run (one per line), and turns lines on standard input ("GameStart",
// "GameContinue <xml>", ...) into calls of the control's methods. Ends at the end of input.
#include "hostwindow.h"
#include "pagelines.h"
#include "pagesite.h"
#include "propertybag.h"
#include "quorvelctl.h"

#include <dlfcn.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoControl = 3;
constexpr std::size_t kReadChunk = 4096;

using com::TComPtr;
using pagehost::RunLines;
using pagehost::TInputLines;

// The page thread's loop: input lines, the control's messages and the page window's events.
void RunPage(com::IDispatch* control, com::IMessageSource* source, pagehost::THostWindow& window)
{
    TInputLines input;
    for (;;) {
        source->DispatchMessages();
        if (!window.DispatchEvents())
            return;
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {source->GetWaitFd(), POLLIN, 0}, {window.ConnectionFd(), POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents == 0)
            continue;
        char buffer[kReadChunk];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        input.mPending.append(buffer, static_cast<std::size_t>(got));
        RunLines(control, input);
    }
}

// What the page would run, one line per call (line breaks inside it become blanks).
void PrintScript(const std::string& code)
{
    std::string line = code;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr, "usage: pagehost CONTROL [Name=Value ...]\n");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    TComPtr<pagehost::TPageBag> bag = TComPtr<pagehost::TPageBag>::Attach(new pagehost::TPageBag());
    for (int i = 2; i < argc; ++i)
        if (!bag->AddAssignment(argv[i]))
            return Usage();

    // Loaded by absolute path only, so no library search is involved.
    char path[PATH_MAX];
    if (!realpath(argv[1], path)) {
        std::fprintf(stderr, "pagehost: no control at %s\n", argv[1]);
        return kExitNoControl;
    }
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const auto getClassObject = module ? reinterpret_cast<TDllGetClassObject>(dlsym(module, "DllGetClassObject")) : nullptr;
    if (!getClassObject) {
        std::fprintf(stderr, "pagehost: %s is no control: %s\n", path, dlerror());
        return kExitNoControl;
    }
    TComPtr<com::IClassFactory> factory;
    TComPtr<com::IOleObject> control;
    if (!com::Succeeded(getClassObject(quorvelctl::CLSID_QuillfenQuorvelControl, com::IID_IClassFactory,
                                       factory.ReceiveVoid()))
        || !com::Succeeded(factory->CreateInstance(nullptr, com::IID_IOleObject, control.ReceiveVoid()))) {
        std::fprintf(stderr, "pagehost: the control cannot be created\n");
        return kExitNoControl;
    }
    const auto persist = control.As<com::IPersistPropertyBag>(com::IID_IPersistPropertyBag);
    const auto dispatch = control.As<com::IDispatch>(com::IID_IDispatch);
    const auto source = control.As<com::IMessageSource>(com::IID_IMessageSource);
    if (!persist || !dispatch || !source) {
        std::fprintf(stderr, "pagehost: the control lacks an interface a page needs\n");
        return kExitNoControl;
    }
    persist->Load(bag.Get(), nullptr);

    {
        pagehost::THostWindow window;
        const com::WindowHandle parent = window.Open() ? window.Handle() : 0;
        const com::TRect rect{0, 0, pagehost::kPageWidth, pagehost::kPageHeight};
        auto site = TComPtr<pagehost::TPageSite>::Attach(new pagehost::TPageSite(PrintScript));
        control->SetClientSite(site.Get());
        control->DoVerb(com::OLEIVERB_INPLACEACTIVATE, site.Get(), parent, &rect);
        RunPage(dispatch.Get(), source.Get(), window);
        control->Close();
    }
    return 0;
}
