// The clipboard over the X selection: owned through a helper window, read with a timeout.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xatom.h>
#include <poll.h>

#include "sys/clock.h"

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

// Carries clipboard text both ways over the X selection. Setting text only stores it and claims
// the selection; the bytes travel later, when another client's request reaches AnswerSelection.
// Getting text asks the owner to write a property on the helper window, waits for its notice, then
// reads the property whole or piece by piece. One transfer property serves every paste, so
// leftovers are cleared before each conversion.
constexpr uint32_t kClipboardTimeoutMs = 500; // how long a paste waits for the owner
constexpr long kMaxPropertyLongs = 1 << 20;   // largest piece read at once (4 MiB)
constexpr size_t kMaxClipboardBytes = 64u << 20; // largest clipboard text pasted

// STRING is Latin-1: other characters become '?'.
std::string Latin1FromUtf8(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        size_t length = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        bool twoBytes = length == 2 && i + 1 < text.size();
        // For é, bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which is kept. Longer sequences, a
        // cut-off pair and stray bytes take 0x100, which is out of range and so becomes '?'.
        unsigned value = twoBytes ? ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) : 0x100;
        out.push_back(value < 0x100 ? static_cast<char>(value) : '?');
        i += length;
    }
    return out;
}

} // namespace

bool TXlibWindowSystem::SetClipboardText(WindowHandle owner, const std::string& text)
{
    (void)owner;
    mClipboardText = text;
    XSetSelectionOwner(mDisplay, mClipboard, mHelper, CurrentTime);
    // Claiming the selection returns no result, so the server is asked who owns it now.
    bool owned = XGetSelectionOwner(mDisplay, mClipboard) == mHelper;
    XFlush(mDisplay);
    return owned;
}

bool TXlibWindowSystem::GetClipboardText(std::string* text)
{
    if (text == nullptr) return false;
    ::Window owner = XGetSelectionOwner(mDisplay, mClipboard);
    if (owner == None) return false;
    // Our own text is handed over directly. A conversion would need AnswerSelection to run, but
    // the wait in ConvertSelection takes out only SelectionNotify events and would time out.
    if (owner == mHelper) {
        *text = mClipboardText;
        return true;
    }
    Atom type = None;
    std::string data;
    // UTF-8 first; an owner that offers only STRING gives Latin-1.
    if (!ConvertSelection(mUtf8, &type, &data) && !ConvertSelection(XA_STRING, &type, &data)) return false;
    if (type == mUtf8) {
        *text = std::move(data);
        return true;
    }
    if (type != XA_STRING) return false;
    text->clear();
    for (unsigned char c : data) {
        if (c < 0x80) {
            text->push_back(static_cast<char>(c));
        } else {
            // Latin-1 codes are Unicode's first 256, so two bytes are enough: 0xE9 becomes C3 A9.
            text->push_back(static_cast<char>(0xC0 | (c >> 6)));
            text->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// A paste that was given up leaves its property and events behind; they must not become part
// of the next one.
void TXlibWindowSystem::DropStaleTransfer()
{
    XDeleteProperty(mDisplay, mHelper, mTransfer);
    // The deletion raises a notice of its own; the sync brings it into the queue before the loop
    // empties it.
    XSync(mDisplay, False);
    XEvent e;
    while (XCheckTypedWindowEvent(mDisplay, mHelper, SelectionNotify, &e) ||
           XCheckTypedWindowEvent(mDisplay, mHelper, PropertyNotify, &e)) {
    }
}

bool TXlibWindowSystem::ConvertSelection(Atom target, Atom* type, std::string* data)
{
    DropStaleTransfer();
    XConvertSelection(mDisplay, mClipboard, target, mTransfer, mHelper, CurrentTime);
    XFlush(mDisplay);
    uint32_t start = TimeMs();
    XEvent e;
    while (TimeMs() - start < kClipboardTimeoutMs) {
        // Only this event type on the helper is taken out; everything else stays queued for the
        // normal pump.
        if (XCheckTypedWindowEvent(mDisplay, mHelper, SelectionNotify, &e)) {
            // The owner refused this target. Returning at once lets the caller try STRING without
            // sitting out the timeout.
            if (e.xselection.property == None) return false;
            int format = 0;
            if (!ReadSelectionProperty(type, &format, data) || *type == None) return false;
            // The read above has already deleted the announcement, which tells the owner to send
            // the first piece.
            if (*type == mIncr) return ReadIncremental(type, data);
            return format == 8;
        }
        pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
        poll(&p, 1, 10);
    }
    DropStaleTransfer();
    return false;
}

// Reads and deletes the transfer property (deleting it asks an incremental owner for more);
// *type is None when there is none.
bool TXlibWindowSystem::ReadSelectionProperty(Atom* type, int* format, std::string* data)
{
    unsigned long count, after;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(mDisplay, mHelper, mTransfer, 0, kMaxPropertyLongs, True, AnyPropertyType, type, format,
                           &count, &after, &bytes) != Success) {
        return false;
    }
    data->clear();
    // Other formats leave data empty; callers check format before they trust it.
    if (bytes && *format == 8) data->assign(reinterpret_cast<const char*>(bytes), count);
    if (bytes) XFree(bytes);
    XFlush(mDisplay);
    return true;
}

// The owner sends the text in pieces, each a new value of the property, the end an empty one.
bool TXlibWindowSystem::ReadIncremental(Atom* type, std::string* data)
{
    data->clear();
    uint32_t last = TimeMs();
    XEvent e;
    while (TimeMs() - last < kClipboardTimeoutMs) {
        if (!XCheckTypedWindowEvent(mDisplay, mHelper, PropertyNotify, &e)) {
            pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&p, 1, 10);
            continue;
        }
        if (e.xproperty.atom != mTransfer || e.xproperty.state != PropertyNewValue) continue;
        // The timeout restarts with each new value, so it limits the owner's silence and not the
        // length of the whole transfer.
        last = TimeMs();
        std::string piece;
        int format = 0;
        if (!ReadSelectionProperty(type, &format, &piece)) break;
        if (*type == None) continue; // the announcement's own notice, already read
        if (format != 8) break;
        if (piece.empty()) return true;
        if (data->size() + piece.size() > kMaxClipboardBytes) break;
        data->append(piece);
    }
    // A timeout, a failed read, a wrong format or too much text ends here. Data may hold some
    // pieces, but false tells the caller not to use them.
    DropStaleTransfer();
    return false;
}

void TXlibWindowSystem::AnswerSelection(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Older clients may name no property; by convention the target's atom then serves as its name.
    reply.property = request.property != None ? request.property : request.target;
    if (request.target == mTargets) {
        Atom targets[] = {mTargets, mUtf8, XA_STRING};
        // Xlib takes format 32 items as longs, which is what Atom is, so the array goes as it
        // stands.
        XChangeProperty(mDisplay, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets), 3);
    } else if (request.target == mUtf8) {
        XChangeProperty(mDisplay, request.requestor, reply.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(mClipboardText.data()),
                        static_cast<int>(mClipboardText.size()));
    } else if (request.target == XA_STRING) {
        std::string latin1 = Latin1FromUtf8(mClipboardText);
        XChangeProperty(mDisplay, request.requestor, reply.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    } else {
        // None in the reply means refusal, the same sign ConvertSelection looks for when it is the
        // one asking.
        reply.property = None;
    }
    // Sent after the property is written, because the requestor reads it as soon as this notice
    // arrives.
    XSendEvent(mDisplay, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(mDisplay);
}

} // namespace sys

#endif
