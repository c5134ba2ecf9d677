// xdrive: runs a list of input steps against the X server named by DISPLAY.
//   move X Y | click X Y | drag X1 Y1 X2 Y2 | key KEYSYM | type TEXT | wait MS | shot FILE.png
//   origin TITLE: later coordinates are taken inside the window whose title holds TITLE
// Coordinates are on the root window until an origin is set. Exits 77 when no display can be
// opened, 3 when the titled window is not found.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Twelve moves of 30 ms each spread a drag over at least 360 ms, so the target sees motion and not
// one jump.
constexpr int kDragSteps = 12;
constexpr int kStepPauseMs = 30;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Move(Display* d, int x, int y) {
  // Screen -1 means the screen the pointer is on. Xlib buffers requests, so the flush sends the
  // event now, and the pause gives the program under test time to react.
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XFlush(d);
  Pause(kStepPauseMs);
}

// Presses or releases button 1; a click needs both calls.
void Button(Display* d, bool down) {
  XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime);
  XFlush(d);
  Pause(kStepPauseMs);
}

void Key(Display* d, KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  // No key of the current layout gives this symbol, so nothing is sent.
  if (code == 0) return;
  // If the key's plain symbol is another one, Shift is held: "A" sits on the key whose plain
  // symbol is "a". Shift goes down before the key and up after it.
  bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
  KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
  XFlush(d);
  Pause(kStepPauseMs);
}

// Saves the whole root window; an origin set earlier does not crop it.
bool Shot(Display* d, const char* file) {
  Window root = DefaultRootWindow(d);
  XWindowAttributes attr;
  XGetWindowAttributes(d, root, &attr);
  XImage* img = XGetImage(d, root, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
  if (!img) return false;
  FILE* f = std::fopen(file, "wb");
  if (!f) { XDestroyImage(img); return false; }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch frees what was opened and returns
  // failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    XDestroyImage(img);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, attr.width, attr.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(static_cast<size_t>(attr.width) * 3);
  for (int y = 0; y < attr.height; ++y) {
    for (int x = 0; x < attr.width; ++x) {
      // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x336699 becomes
      // the bytes 33, 66, 99.
      unsigned long p = XGetPixel(img, x, y);
      row[x * 3 + 0] = (p >> 16) & 0xff;
      row[x * 3 + 1] = (p >> 8) & 0xff;
      row[x * 3 + 2] = p & 0xff;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  XDestroyImage(img);
  return true;
}

// Depth-first search of the window tree for a title holding the text.
Window FindTitled(Display* d, Window w, const char* text) {
  char* name = nullptr;
  // The match is a case-sensitive part of the title. Xlib allocated the name, so it is freed
  // before either way out.
  if (XFetchName(d, w, &name) && name) {
    bool match = std::strstr(name, text) != nullptr;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  // A window that cannot be queried counts as not found, and the search goes on with its siblings.
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindTitled(d, children[i], text);
  if (children) XFree(children);
  return found;
}

// Added to each coordinate; zero leaves them on the root window.
int gOriginX = 0;
int gOriginY = 0;

int Arg(char** argv, int argc, int i) {
  // Ends the program with code 2 if a step lacks a number; text that is no number reads as 0.
  if (i >= argc) { std::fprintf(stderr, "xdrive: missing number\n"); std::exit(2); }
  return std::atoi(argv[i]);
}

int ArgX(char** argv, int argc, int i) { return gOriginX + Arg(argv, argc, i); }
int ArgY(char** argv, int argc, int i) { return gOriginY + Arg(argv, argc, i); }

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) { std::fprintf(stderr, "xdrive: no display\n"); return 77; }
  int ev, er, maj, min;
  // A server without the XTest extension exits with 77 too, as no input could be sent.
  if (!XTestQueryExtension(d, &ev, &er, &maj, &min)) { std::fprintf(stderr, "xdrive: no XTest\n"); return 77; }
  for (int i = 1; i < argc; ++i) {
    std::string op = argv[i];
    // x and y are read in separate statements because each advances i; inside one call their order
    // would not be fixed.
    if (op == "move") { int x = ArgX(argv, argc, ++i); int y = ArgY(argv, argc, ++i); Move(d, x, y); }
    else if (op == "click") {
      int x = ArgX(argv, argc, ++i); int y = ArgY(argv, argc, ++i);
      Move(d, x, y); Button(d, true); Button(d, false);
    } else if (op == "drag") {
      int x1 = ArgX(argv, argc, ++i), y1 = ArgY(argv, argc, ++i);
      int x2 = ArgX(argv, argc, ++i), y2 = ArgY(argv, argc, ++i);
      Move(d, x1, y1); Button(d, true);
      // Multiplies before dividing, so the last step lands exactly on the target: from 100 to 220
      // the first stop is 110 and the twelfth 220.
      for (int s = 1; s <= kDragSteps; ++s)
        Move(d, x1 + (x2 - x1) * s / kDragSteps, y1 + (y2 - y1) * s / kDragSteps);
      Button(d, false);
    } else if (op == "key") {
      if (++i >= argc) return 2;
      KeySym sym = XStringToKeysym(argv[i]);
      if (sym == NoSymbol) { std::fprintf(stderr, "xdrive: unknown key %s\n", argv[i]); return 2; }
      Key(d, sym);
    } else if (op == "type") {
      if (++i >= argc) return 2;
      // A letter or digit is its own keysym name, but a space needs XK_space. Characters named
      // otherwise, such as "." (period), give NoSymbol and are passed over.
      for (const char* c = argv[i]; *c; ++c) {
        char name[2] = {*c, 0};
        KeySym sym = *c == ' ' ? XK_space : XStringToKeysym(name);
        if (sym != NoSymbol) Key(d, sym);
      }
    } else if (op == "origin") {
      if (++i >= argc) return 2;
      Window w = FindTitled(d, DefaultRootWindow(d), argv[i]);
      if (!w) { std::fprintf(stderr, "xdrive: no window titled %s\n", argv[i]); return 3; }
      Window child;
      // Stores where the window's corner lies on the root: with the corner at 300, 200, "move 10
      // 20" goes to 310, 220. It is read once, so a window moved later needs a new origin step,
      // which replaces the old values.
      XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &gOriginX, &gOriginY, &child);
    } else if (op == "wait") { Pause(Arg(argv, argc, ++i)); }
    else if (op == "shot") {
      if (++i >= argc) return 2;
      if (!Shot(d, argv[i])) { std::fprintf(stderr, "xdrive: screenshot failed\n"); return 1; }
    } else { std::fprintf(stderr, "xdrive: unknown step %s\n", op.c_str()); return 2; }
  }
  XCloseDisplay(d);
  return 0;
}
