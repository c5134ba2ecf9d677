// The message box: a small modal Xlib dialog with the wrapped text and an OK button.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

constexpr int kMessageBoxColumns = 60; // characters per line of a message box
constexpr int kMessageBoxMargin = 16;  // pixels around its text
constexpr int kButtonWidth = 80;       // the OK button, in pixels
constexpr int kButtonHeight = 26;
constexpr const char kButtonLabel[] = "OK";

// The text cut at blanks into lines of at most columns characters (longer words are cut).
std::vector<std::string> WrapText(const std::string& text, size_t columns)
{
    // Splits the text at blanks and newlines and packs the words greedily into lines. columns must
    // be above zero, or the cutting of long words would never end. Empty text gives no lines.
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // A word longer than a line closes the line in progress, then goes out in full pieces: 130
        // characters at 60 columns give two lines of 60, and the last 10 go on as an ordinary
        // word.
        while (word.size() > columns) {
            if (!line.empty()) lines.push_back(line);
            lines.push_back(word.substr(0, columns));
            line.clear();
            word.erase(0, columns);
        }
        // The extra 1 is the joining blank: 54 characters and a word of 5 make exactly 60 and stay
        // together, 55 and 5 do not.
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        // Neighbouring blanks yield empty words, which add nothing, so runs of blanks shrink to
        // one.
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        // A newline ends the line even when it is empty, so "a\n\nb" keeps its blank line in
        // between.
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The text lines and the OK button of one open box, drawn on each exposure.
struct TBoxDrawing {
    std::vector<std::string> lines;
    int lineHeight = 14;
    // Null when the font could not be loaded; sizes then fall back to fixed numbers.
    XFontStruct* font = nullptr;
    bool pressed = false;  // the button is held down with the pointer inside it
};

void DrawBox(Display* display, ::Window box, GC gc, const TBoxDrawing& drawing)
{
    // XDrawString takes the baseline, not the top, so the first line starts one line height below
    // the margin.
    int y = kMessageBoxMargin + drawing.lineHeight;
    for (const std::string& line : drawing.lines) {
        XDrawString(display, box, gc, kMessageBoxMargin, y, line.data(), static_cast<int>(line.size()));
        y += drawing.lineHeight;
    }
}

void DrawButton(Display* display, ::Window button, GC gc, const TBoxDrawing& drawing)
{
    // Clearing first removes the inner rectangle of an earlier pressed state.
    XClearWindow(display, button);
    const int labelWidth = drawing.font ? XTextWidth(drawing.font, kButtonLabel, sizeof kButtonLabel - 1) : 14;
    const int ascent = drawing.font ? drawing.font->ascent : 10;
    // X draws a rectangle one pixel wider and higher than the size given: here columns 2 to 77 of
    // 0 to 79, two pixels free on each side.
    XDrawRectangle(display, button, gc, 2, 2, kButtonWidth - 5, kButtonHeight - 5);
    if (drawing.pressed) XDrawRectangle(display, button, gc, 3, 3, kButtonWidth - 7, kButtonHeight - 7);
    XDrawString(display, button, gc, (kButtonWidth - labelWidth) / 2, (kButtonHeight + ascent) / 2 - 1, kButtonLabel,
                sizeof kButtonLabel - 1);
}

// Keys that answer a box with only an OK button.
bool IsAnswerKey(XKeyEvent* event)
{
    // Index 0 is the key without modifiers, so Shift or Ctrl held down makes no difference.
    const KeySym key = XLookupKeysym(event, 0);
    return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
}

// While a button is held the pointer stays grabbed, so a release may report negative coordinates
// or ones past the edge.
bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kButtonWidth && y < kButtonHeight; }

} // namespace

// Builds the box, then runs its own event loop until it is answered or closed. The call blocks its
// thread meanwhile, and events of other windows stay queued for the usual pump.
void TXlibWindowSystem::ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text)
{
    TBoxDrawing drawing;
    drawing.lines = WrapText(text, kMessageBoxColumns);
    drawing.font = XLoadQueryFont(mDisplay, "fixed");
    drawing.lineHeight = drawing.font ? drawing.font->ascent + drawing.font->descent + 2 : 14;
    const int charWidth = drawing.font ? drawing.font->max_bounds.width : 7;
    const int width = kMessageBoxMargin * 2 + charWidth * kMessageBoxColumns;
    // One line more than the text leaves room under the last baseline: three lines of 14 take 56
    // pixels, and the box is 48 + 56 + 26 = 130 high.
    const int textHeight = drawing.lineHeight * static_cast<int>(drawing.lines.size() + 1);
    const int height = kMessageBoxMargin * 3 + textHeight + kButtonHeight;
    const TWindowBox screen = GetScreenSize();
    const int screenNumber = DefaultScreen(mDisplay);
    const unsigned long black = BlackPixel(mDisplay, screenNumber), white = WhitePixel(mDisplay, screenNumber);
    ::Window box = XCreateSimpleWindow(mDisplay, mRoot, (screen.right - width) / 2, (screen.bottom - height) / 2,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height), 1, black, white);
    ::Window button = XCreateSimpleWindow(mDisplay, box, (width - kButtonWidth) / 2, height - kMessageBoxMargin - kButtonHeight,
                                          kButtonWidth, kButtonHeight, 1, black, white);
    XStoreName(mDisplay, box, title.c_str());
    XStoreName(mDisplay, button, kButtonLabel);  // so the desktop's tools (and tests) can find it
    XSetWMProtocols(mDisplay, box, &mWmDelete, 1);
    if (owner != kNoWindow) XSetTransientForHint(mDisplay, box, static_cast<::Window>(owner));
    // A dialog that keeps its owner waiting, at a fixed size.
    Atom dialog = Atom_("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(mDisplay, box, Atom_("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    Atom modal = Atom_("_NET_WM_STATE_MODAL");
    // Set before mapping, since a window manager reads the initial state when the window is
    // mapped.
    XChangeProperty(mDisplay, box, mNetWmState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&modal), 1);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PMinSize | PMaxSize;
        size->min_width = size->max_width = width;
        size->min_height = size->max_height = height;
        XSetWMNormalHints(mDisplay, box, size);
        XFree(size);
    }
    // Events are selected before the map, or the first exposure could be missed. The button does
    // not select keys, so those pressed over it pass up to the box.
    XSelectInput(mDisplay, box, ExposureMask | KeyPressMask | StructureNotifyMask);
    XSelectInput(mDisplay, button, ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask);
    XMapSubwindows(mDisplay, box);
    XMapRaised(mDisplay, box);
    GC gc = XCreateGC(mDisplay, box, 0, nullptr);
    if (drawing.font) XSetFont(mDisplay, gc, drawing.font->fid);
    XSetForeground(mDisplay, gc, black);
    // The predicate is a plain function pointer and cannot capture, so both window ids travel
    // through its argument.
    struct TPair {
        ::Window box, button;
    } pair{box, button};
    bool held = false;  // the pointer went down on the button
    for (bool open = true; open;) {
        XEvent e;
        // Blocks until an event for either window arrives and removes only that one from the
        // queue.
        XIfEvent(
            mDisplay, &e,
            [](Display*, XEvent* event, XPointer arg) -> Bool {
                const auto* windows = reinterpret_cast<TPair*>(arg);
                return event->xany.window == windows->box || event->xany.window == windows->button ? True : False;
            },
            reinterpret_cast<XPointer>(&pair));
        const bool onButton = e.xany.window == button;
        switch (e.type) {
        case Expose:
            // Exposures come in runs; count 0 marks the last, and one full redraw then covers them
            // all.
            if (e.xexpose.count == 0) onButton ? DrawButton(mDisplay, button, gc, drawing) : DrawBox(mDisplay, box, gc, drawing);
            break;
        case ButtonPress:
            if (e.xbutton.button == Button1) held = drawing.pressed = true;
            DrawButton(mDisplay, button, gc, drawing);
            break;
        case EnterNotify:
        case LeaveNotify:
            // Leaving releases the look but not held, so coming back with the button still down
            // presses it again.
            drawing.pressed = held && e.type == EnterNotify;
            DrawButton(mDisplay, button, gc, drawing);
            break;
        case ButtonRelease:
            // Like any button: it answers when released over itself.
            if (e.xbutton.button == Button1 && held && Inside(e.xbutton.x, e.xbutton.y)) open = false;
            // Cleared only after the test above, which needs held.
            if (e.xbutton.button == Button1) held = drawing.pressed = false;
            if (open) DrawButton(mDisplay, button, gc, drawing);
            break;
        case KeyPress:
            if (IsAnswerKey(&e.xkey)) open = false;
            break;
        case ClientMessage:
        case DestroyNotify:
            open = false;
            break;
        default: break;
        }
    }
    XFreeGC(mDisplay, gc);
    if (drawing.font) XFreeFont(mDisplay, drawing.font);
    // Takes the button, its child, along.
    XDestroyWindow(mDisplay, box);
    XFlush(mDisplay);
}

} // namespace sys

#endif
