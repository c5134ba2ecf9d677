// The clipboard over the X selection: owned through a helper window, read with a timeout.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xatom.h>
#include <poll.h>

#include "sys/clock.h"

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

constexpr uint32_t kClipboardTimeoutMs = 500; // how long a paste waits for the owner
constexpr long kMaxPropertyLongs = 1 << 20;   // largest clipboard text read (4 MiB)

} // namespace

bool TXlibWindowSystem::SetClipboardText(WindowHandle owner, const std::string& text)
{
    (void)owner;
    mClipboardText = text;
    XSetSelectionOwner(mDisplay, mClipboard, mHelper, CurrentTime);
    bool owned = XGetSelectionOwner(mDisplay, mClipboard) == mHelper;
    XFlush(mDisplay);
    return owned;
}

bool TXlibWindowSystem::GetClipboardText(std::string* text)
{
    if (text == nullptr) return false;
    ::Window owner = XGetSelectionOwner(mDisplay, mClipboard);
    if (owner == None) return false;
    if (owner == mHelper) {
        *text = mClipboardText;
        return true;
    }
    XDeleteProperty(mDisplay, mHelper, mTransfer);
    XConvertSelection(mDisplay, mClipboard, mUtf8, mTransfer, mHelper, CurrentTime);
    XFlush(mDisplay);
    uint32_t start = TimeMs();
    XEvent e;
    while (TimeMs() - start < kClipboardTimeoutMs) {
        if (XCheckTypedWindowEvent(mDisplay, mHelper, SelectionNotify, &e)) {
            if (e.xselection.property == None) return false;
            return ReadProperty(mHelper, mTransfer, text);
        }
        pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
        poll(&p, 1, 10);
    }
    return false;
}

bool TXlibWindowSystem::ReadProperty(::Window window, Atom property, std::string* text)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mDisplay, window, property, 0, kMaxPropertyLongs, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success) {
        return false;
    }
    bool ok = data != nullptr && format == 8;
    if (ok) text->assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return ok;
}

void TXlibWindowSystem::AnswerSelection(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property != None ? request.property : request.target;
    if (request.target == mTargets) {
        Atom targets[] = {mTargets, mUtf8, XA_STRING};
        XChangeProperty(mDisplay, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets), 3);
    } else if (request.target == mUtf8 || request.target == XA_STRING) {
        XChangeProperty(mDisplay, request.requestor, reply.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(mClipboardText.data()),
                        static_cast<int>(mClipboardText.size()));
    } else {
        reply.property = None;
    }
    XSendEvent(mDisplay, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(mDisplay);
}

} // namespace sys

#endif
