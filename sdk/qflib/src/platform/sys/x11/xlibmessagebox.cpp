// The message box: a plain Xlib window with the wrapped text, closed by a click or a key.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <vector>

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

constexpr int kMessageBoxColumns = 60; // characters per line of a message box
constexpr int kMessageBoxMargin = 16;  // pixels around its text

// The text cut at blanks into lines of at most columns characters (longer words are cut).
std::vector<std::string> WrapText(const std::string& text, size_t columns)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        while (word.size() > columns) {
            if (!line.empty()) lines.push_back(line);
            lines.push_back(word.substr(0, columns));
            line.clear();
            word.erase(0, columns);
        }
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

void TXlibWindowSystem::ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text)
{
    std::vector<std::string> lines = WrapText(text, kMessageBoxColumns);
    XFontStruct* font = XLoadQueryFont(mDisplay, "fixed");
    int lineHeight = font ? font->ascent + font->descent + 2 : 14;
    int charWidth = font ? font->max_bounds.width : 7;
    int width = kMessageBoxMargin * 2 + charWidth * kMessageBoxColumns;
    int height = kMessageBoxMargin * 2 + lineHeight * static_cast<int>(lines.size() + 2);
    TWindowBox screen = GetScreenSize();
    int screenNumber = DefaultScreen(mDisplay);
    ::Window box = XCreateSimpleWindow(mDisplay, mRoot, (screen.right - width) / 2, (screen.bottom - height) / 2,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                                       BlackPixel(mDisplay, screenNumber), WhitePixel(mDisplay, screenNumber));
    XStoreName(mDisplay, box, title.c_str());
    XSetWMProtocols(mDisplay, box, &mWmDelete, 1);
    if (owner != kNoWindow) XSetTransientForHint(mDisplay, box, static_cast<::Window>(owner));
    XSelectInput(mDisplay, box, ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
    XMapRaised(mDisplay, box);
    GC gc = XCreateGC(mDisplay, box, 0, nullptr);
    if (font) XSetFont(mDisplay, gc, font->fid);
    XSetForeground(mDisplay, gc, BlackPixel(mDisplay, screenNumber));
    for (bool open = true; open;) {
        XEvent e;
        XIfEvent(
            mDisplay, &e,
            [](Display*, XEvent* event, XPointer arg) -> Bool {
                return event->xany.window == *reinterpret_cast<::Window*>(arg) ? True : False;
            },
            reinterpret_cast<XPointer>(&box));
        if (e.type == Expose && e.xexpose.count == 0) {
            int y = kMessageBoxMargin + lineHeight;
            for (const std::string& line : lines) {
                XDrawString(mDisplay, box, gc, kMessageBoxMargin, y, line.data(), static_cast<int>(line.size()));
                y += lineHeight;
            }
            static const char kHint[] = "(click or press a key)";
            XDrawString(mDisplay, box, gc, kMessageBoxMargin, y + lineHeight, kHint, sizeof kHint - 1);
        }
        if (e.type == ButtonPress || e.type == KeyPress || e.type == DestroyNotify || e.type == ClientMessage) {
            open = false;
        }
    }
    XFreeGC(mDisplay, gc);
    if (font) XFreeFont(mDisplay, font);
    XDestroyWindow(mDisplay, box);
    XFlush(mDisplay);
}

} // namespace sys

#endif
