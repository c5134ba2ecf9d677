// The presenter that shows pictures in an X11 window, through shared memory when the server
// offers it, else by sending the pixels. In full screen, and in a window of another size than the
// picture, the picture is scaled to fit the window, keeping its shape, with black bars at the sides.
#pragma once
#include <cstdint>
#include <memory>

#include "sys/presenter.h"

namespace sys {

// Where a picture of pictureWidth x pictureHeight lands in a window of the given size when it
// is scaled to fit and centred.
TIntRect FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

// Makes a presenter for the X11 window; scaleToWindow for full screen. Null (with the result
// code) when the X server cannot be reached or the window cannot take pictures.
std::unique_ptr<TPresenter> CreateX11Presenter(uint64_t window, bool scaleToWindow, DisplayResult* result);

} // namespace sys
