// Under a real X server: clipboards of other programs (sent in pieces, or as Latin-1 only) and
// keys that type characters outside Latin-1 or composed from a dead key.
#include "x11fixture.h"

#include <X11/Xatom.h>

namespace x11test {

namespace {

// Plays the other side of the clipboard and the keyboard against the window system in mWindows,
// which runs in the test's own process. TClipboardOwner answers paste requests from its own
// thread, because the test thread is busy inside GetClipboardText meanwhile. TSpareKey lends an
// unused keycode a symbol that the keyboard may lack, so that a fake key press can type it. The
// remaining tests pump messages by hand between their steps, since the window system handles X
// events as it pumps.
int64_t QuietProc(uint64_t, uint32_t, uint64_t, int64_t)
{
    return 0;
}

// Another program owning the clipboard, on a connection of its own, served by a thread.
class TClipboardOwner {
public:
    // abandonAfter counts pieces and so has an effect only when piece is above 0.
    struct TOffer {
        std::string bytes;
        bool stringOnly = false;   // refuses UTF8_STRING, offers STRING
        size_t piece = 0;          // > 0: sent incrementally in pieces of this size
        size_t abandonAfter = 0;   // > 0: stops sending after this many pieces
    };
    // The XSync comes before the thread starts, so the server knows the new owner once the
    // constructor returns and a paste may follow at once. From then on the connection belongs to
    // the thread until the destructor has joined it.
    explicit TClipboardOwner(TOffer offer) : mOffer(std::move(offer))
    {
        mDisplay = XOpenDisplay(nullptr);
        mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
        mClipboard = XInternAtom(mDisplay, "CLIPBOARD", False);
        mUtf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
        mIncr = XInternAtom(mDisplay, "INCR", False);
        XSetSelectionOwner(mDisplay, mClipboard, mWindow, CurrentTime);
        XSync(mDisplay, False);
        mThread = std::thread([this] { Serve(); });
    }
    // The join must come before the window and the connection go, as the thread uses both. It ends
    // soon after mStop is set, because NextEvent looks at the flag about every 10 ms.
    ~TClipboardOwner()
    {
        mStop = true;
        mThread.join();
        XDestroyWindow(mDisplay, mWindow);
        XCloseDisplay(mDisplay);
    }

private:
    // Returns false only when the owner is being stopped. XPending is asked before the socket is
    // polled, since Xlib may already hold events in its queue that poll would not see. A plain
    // XNextEvent would block for good and keep the destructor waiting in its join.
    bool NextEvent(XEvent* e)
    {
        while (!mStop) {
            if (XPending(mDisplay) > 0) {
                XNextEvent(mDisplay, e);
                return true;
            }
            pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&p, 1, 10);
        }
        return false;
    }
    // The requestor matches the reply by the selection, target and time echoed here. A property of
    // None tells it that the request was refused.
    void Notify(const XSelectionRequestEvent& request, Atom property)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.property = property;
        reply.time = request.time;
        XSendEvent(mDisplay, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(mDisplay);
    }
    // The format is 8 bits, so size counts bytes. A size of 0 still sets the property, now empty,
    // which is how an incremental transfer ends.
    void Put(Window requestor, Atom property, Atom type, const char* bytes, size_t size)
    {
        XChangeProperty(mDisplay, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(size));
        XFlush(mDisplay);
    }
    // Waits until the requestor deleted the property (it wants the next piece).
    bool AwaitDelete(Window requestor, Atom property)
    {
        // Other events that come in meanwhile are dropped, a new request for the selection among
        // them: one transfer is served at a time.
        XEvent e;
        while (NextEvent(&e)) {
            if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
                e.xproperty.state == PropertyDelete) {
                return true;
            }
        }
        return false;
    }
    void Serve()
    {
        XEvent e;
        while (NextEvent(&e)) {
            if (e.type != SelectionRequest) continue;
            const XSelectionRequestEvent request = e.xselectionrequest;
            const Atom type = mOffer.stringOnly ? XA_STRING : mUtf8;
            // Any target but the one offered is refused, so a reader that asks for UTF8_STRING
            // first has to fall back to STRING when stringOnly is set.
            if (request.target != type) {
                Notify(request, None);
                continue;
            }
            if (mOffer.piece == 0) {
                Put(request.requestor, request.property, type, mOffer.bytes.data(), mOffer.bytes.size());
                Notify(request, request.property);
                continue;
            }
            // Property events must be selected before the transfer is announced; otherwise a quick
            // reader could delete the property unseen, and both sides would wait.
            XSelectInput(mDisplay, request.requestor, PropertyChangeMask);
            // Xlib takes data of format 32 as an array of long, even where long has 64 bits.
            long size = static_cast<long>(mOffer.bytes.size());
            XChangeProperty(mDisplay, request.requestor, request.property, mIncr, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&size), 1);
            Notify(request, request.property);
            size_t sent = 0, pieces = 0;
            // The first deletion removes the INCR announcement and asks for the first piece; later
            // ones ask for the next. With 100006 bytes in pieces of 4096, 24 full pieces go out,
            // then 1702 bytes, then an empty one.
            while (AwaitDelete(request.requestor, request.property)) {
                // With abandonAfter 2, the third deletion goes unanswered: the reader has 8192
                // bytes and no end mark.
                if (mOffer.abandonAfter > 0 && pieces == mOffer.abandonAfter) break;
                size_t n = std::min(mOffer.piece, mOffer.bytes.size() - sent);
                Put(request.requestor, request.property, type, mOffer.bytes.data() + sent, n);
                sent += n;
                ++pieces;
                // The empty piece has just been sent, and it is what tells the reader that the
                // text is complete.
                if (n == 0) break;
            }
        }
    }

    TOffer mOffer;
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Atom mClipboard = 0, mUtf8 = 0, mIncr = 0;
    // Atomic because the destructor sets it on the test's thread while the serving thread reads
    // it.
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A keycode without symbols, given the keysym for the test's keyboard; put back afterwards.
class TSpareKey {
public:
    // Searches from the highest keycode down for one with no symbol in any column. If there is
    // none, mCode stays 0, which is no valid X keycode, and the destructor leaves the key map
    // alone; callers check Code() before they press.
    TSpareKey(Display* display, KeySym keysym) : mDisplay(display)
    {
        int min = 0, max = 0, perCode = 0;
        XDisplayKeycodes(display, &min, &max);
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perCode);
        for (int code = max; code >= min && mCode == 0; --code) {
            bool empty = true;
            // The table holds perCode symbols for each keycode and begins at min, not at keycode
            // 0.
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - min) * perCode + i] == NoSymbol;
            if (empty && !Taken(code)) mCode = static_cast<KeyCode>(code);
        }
        XFree(map);
        if (mCode == 0) return;
        // The same symbol with and without Shift, so the state of Shift does not change what is
        // typed.
        KeySym symbols[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, mCode, 2, symbols, 1);
        XSync(display, False);
        TakenCodes().push_back(mCode);
    }
    ~TSpareKey()
    {
        if (mCode == 0) return;
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(mDisplay, mCode, 2, none, 1);
        XSync(mDisplay, False);
        std::erase(TakenCodes(), mCode);
    }
    KeyCode Code() const { return mCode; }
    void Press()
    {
        XTestFakeKeyEvent(mDisplay, mCode, True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, mCode, False, CurrentTime);
        XSync(mDisplay, False);
    }

private:
    // Shared by all spare keys, so that two alive at once get different keycodes.
    static std::vector<KeyCode>& TakenCodes()
    {
        static std::vector<KeyCode> taken;
        return taken;
    }
    static bool Taken(int code)
    {
        const auto& taken = TakenCodes();
        return std::find(taken.begin(), taken.end(), code) != taken.end();
    }
    Display* mDisplay;
    KeyCode mCode = 0;
};

} // namespace

TEST_F(X11Test, ClipboardOfAnotherProgramArrivesWholeInEveryForm)
{
    std::string large;
    // The running number makes a lost, doubled or swapped piece show up. At 65536 bytes a piece,
    // the text takes five pieces and the empty one.
    for (int i = 0; large.size() < 300000; ++i)
        large += "line " + std::to_string(i) + " caf\xC3\xA9\n";
    struct TCase {
        const char* what;
        TClipboardOwner::TOffer offer;
        const char* expected; // null: the large text
    };
    const TCase cases[] = {
        {"UTF-8", {"caf\xC3\xA9 \xE2\x82\xAC", false, 0, 0}, "caf\xC3\xA9 \xE2\x82\xAC"},
        {"Latin-1 only", {"caf\xE9 \xE0 la cr\xE8me", true, 0, 0}, "caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me"},
        {"in pieces", {large, false, 65536, 0}, nullptr},
        {"Latin-1 in pieces", {"na\xEFve " + std::string(100000, 'x'), true, 4096, 0}, nullptr},
    };
    for (const TCase& c : cases) {
        // A new owner for each case takes the clipboard over and is joined again at the end of the
        // turn.
        TClipboardOwner owner(c.offer);
        std::string text;
        ASSERT_TRUE(mWindows->GetClipboardText(&text)) << c.what;
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.what;
        } else if (c.offer.stringOnly) {
            EXPECT_EQ(text, "na\xC3\xAFve " + std::string(100000, 'x')) << c.what;
        } else {
            EXPECT_EQ(text, large) << c.what;
        }
    }
}

// The first owner falls silent after two of its pieces, so the paste has to give up and report
// failure. Its block ends before the second owner appears, and the next paste must yield "next"
// alone, with nothing of the first text in front.
TEST_F(X11Test, AnAbandonedPasteLeavesNothingForTheNext)
{
    {
        TClipboardOwner owner({std::string(50000, 'a'), false, 4096, 2});
        std::string text;
        EXPECT_FALSE(mWindows->GetClipboardText(&text));
    }
    TClipboardOwner owner({"next", false, 0, 0});
    std::string text;
    ASSERT_TRUE(mWindows->GetClipboardText(&text));
    EXPECT_EQ(text, "next");
}

TEST_F(X11Test, OwnClipboardIsOfferedAsLatin1ToAStringOnlyReader)
{
    sys::TWindowParams params;
    params.className = "clip";
    sys::WindowHandle own = mWindows->CreateWindow(params, QuietProc);
    // The euro sign has no place in Latin-1, so the reader is to get a question mark for it, while
    // the accented letter becomes the single byte E9.
    ASSERT_TRUE(mWindows->SetClipboardText(own, "caf\xC3\xA9 \xE2\x82\xAC"));
    Window reader = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    Atom property = XInternAtom(mDisplay, "TEST_PASTE", False);
    XConvertSelection(mDisplay, XInternAtom(mDisplay, "CLIPBOARD", False), XA_STRING, property, reader, CurrentTime);
    XSync(mDisplay, False);
    std::string got;
    // Owner and reader share this thread, so waiting without pumping would never bring an answer.
    // The loop gives up after about two seconds and leaves got empty.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        sys::TMessage m;
        mWindows->PeekMessage(&m, true); // the window system answers while it pumps
        XEvent e;
        if (XCheckTypedWindowEvent(mDisplay, reader, SelectionNotify, &e) && e.xselection.property != None) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // The length is in units of 32 bits, so up to 4096 bytes are read. True deletes the
            // property once it has been read in full.
            XGetWindowProperty(mDisplay, reader, property, 0, 1024, True, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data) got.assign(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
            EXPECT_EQ(type, XA_STRING);
        }
        sys::SleepMs(10);
    }
    EXPECT_EQ(got, "caf\xE9 ?");
    XDestroyWindow(mDisplay, reader);
    mWindows->DestroyWindow(own);
}

TEST_F(X11Test, KeysTypeCharactersBeyondLatin1AndComposeDeadKeys)
{
    TSpareKey euro(mDisplay, XK_EuroSign);
    TSpareKey acute(mDisplay, XK_dead_acute);
    ASSERT_NE(euro.Code(), 0);
    ASSERT_NE(acute.Code(), 0);
    sys::TWindowParams params;
    params.className = "keys";
    params.width = 200;
    params.height = 100;
    sys::WindowHandle own = mWindows->CreateWindow(params, QuietProc);
    mWindows->ShowNormal(own);
    for (int i = 0; i < 200; ++i) { // a window manager maps it in its own time
        XWindowAttributes a{};
        if (XGetWindowAttributes(mDisplay, static_cast<Window>(own), &a) && a.map_state == IsViewable) break;
        sys::SleepMs(10);
    }
    XSetInputFocus(mDisplay, static_cast<Window>(own), RevertToParent, CurrentTime);
    XSync(mDisplay, False);
    std::u32string typed;
    // TranslateMessage makes the characters out of key messages, so they are collected from the
    // same loop. Nothing here paints, so paint messages are met by validating the window.
    auto pump = [&](int turns) {
        for (int i = 0; i < turns; ++i) {
            sys::TMessage m;
            while (mWindows->PeekMessage(&m, true)) {
                if (m.message == sys::kWmPaint) mWindows->ValidateWindow(m.window);
                mWindows->TranslateMessage(m);
                if (m.message == sys::kWmChar) typed.push_back(static_cast<char32_t>(m.wParam));
            }
            sys::SleepMs(10);
        }
    };
    pump(20); // the focus and the new key map arrive
    euro.Press();
    acute.Press();
    Key(XK_e, true);
    Key(XK_e, false);
    Key(XK_a, true);
    Key(XK_a, false);
    pump(50);
    // Four keys give three characters: the dead key adds none of its own but joins the e, and the
    // plain a after it shows that the accent was used up.
    EXPECT_EQ(typed, std::u32string(U"\u20AC\u00E9a"));
    mWindows->DestroyWindow(own);
}

// What the window's events told of its place and of the pointer matches the server, after the
// window moved and after the pointer moved over it.
TEST_F(X11Test, KnownPlaceAndPointerFollowTheWindowsEvents)
{
    sys::TWindowParams params;
    params.className = "known";
    params.x = 100;
    params.y = 80;
    params.width = 200;
    params.height = 100;
    sys::WindowHandle own = mWindows->CreateWindow(params, QuietProc);
    mWindows->ShowNormal(own);
    auto pump = [&](int turns) {
        for (int i = 0; i < turns; ++i) {
            sys::TMessage m;
            while (mWindows->PeekMessage(&m, true))
                if (m.message == sys::kWmPaint) mWindows->ValidateWindow(m.window);
            sys::SleepMs(10);
        }
    };
    // Compares the box the window system remembers from events with the one from GetScreenBox, so
    // events must be pumped before each call.
    auto expectPlace = [&](const char* when) {
        const sys::TWindowBox real = mWindows->GetScreenBox(own);
        const sys::TWindowBox known = mWindows->GetKnownScreenBox(own);
        EXPECT_EQ(known.left, real.left) << when;
        EXPECT_EQ(known.top, real.top) << when;
        EXPECT_EQ(known.right, real.right) << when;
        EXPECT_EQ(known.bottom, real.bottom) << when;
    };
    pump(20);
    expectPlace("shown");

    mWindows->MoveWindow(own, 300, 250, 200, 100);
    pump(20);
    expectPlace("moved");

    MovePointer(static_cast<Window>(own), 30, 20);
    pump(10);
    // Starting at -1 makes the check fail if the call leaves the values untouched.
    int x = -1, y = -1;
    mWindows->GetKnownPointer(own, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
    MovePointer(static_cast<Window>(own), 150, 90);
    pump(10);
    mWindows->GetKnownPointer(own, &x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 90);
    expectPlace("after the pointer moved");
    mWindows->DestroyWindow(own);
}

} // namespace x11test
