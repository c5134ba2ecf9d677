// Presenters show the back buffer's picture somewhere: in a window, or (the null presenter) in
// memory, from where tests and tools can read it or write it as a PNG file.
#pragma once
#include <cstdint>
#include <string>

#include "sys/softdevice.h"

namespace sys {

class TPresenter {
public:
    virtual ~TPresenter() = default;
    // Shows the source rectangle of the back buffer in the destination rectangle of the output.
    virtual DisplayResult Present(const TSurface& back, const TIntRect& source, const TIntRect& destination) = 0;
    // Shows the picture again where it changed: outside the rectangles (picture pixels) it is
    // what the last present showed. The default shows it whole.
    virtual DisplayResult PresentChanged(const TSurface& picture, const TIntRect* rects, int count)
    {
        (void)rects, (void)count;
        const TIntRect all{0, 0, picture.Width(), picture.Height()};
        return Present(picture, all, all);
    }
    // Whether presents of a picture of that size keep their own copy of what they showed,
    // which CopyShown reads back (so the caller need not keep one). False by default.
    virtual bool KeepsShown(int width, int height) const
    {
        (void)width, (void)height;
        return false;
    }
    // Copies what the presents showed in the rectangles into the surface (the picture's size);
    // false when no copy of that size is kept.
    virtual bool CopyShown(TSurface& into, const TIntRect* rects, int count)
    {
        (void)into, (void)rects, (void)count;
        return false;
    }
    // Waits until the last present is on the screen, with its failure if it failed (presenters
    // that show at once are always done).
    virtual DisplayResult Finish() { return kResultOk; }
};

// Keeps the last presented frame in memory.
class TNullPresenter : public TPresenter {
public:
    // Copies the source rectangle of the back buffer as the new frame (destination ignored).
    DisplayResult Present(const TSurface& back, const TIntRect& source, const TIntRect& destination) override;
    // Copies only the rectangles into a last frame of the picture's size, as a window's
    // presenter puts only them.
    DisplayResult PresentChanged(const TSurface& picture, const TIntRect* rects, int count) override;

    // Whether presents of a picture of its size let the display read the last frame back
    // instead of keeping a copy (off unless asked).
    void KeepShown(bool on) { mKeepsShown = on; }
    bool KeepsShown(int width, int height) const override
    {
        (void)width, (void)height;
        return mKeepsShown;
    }
    // Copies the rectangles of the last frame; false when it is not of the surface's size.
    bool CopyShown(TSurface& into, const TIntRect* rects, int count) override;

    // The last frame, or null before the first present.
    const TSurface* Frame() const { return mFrame.get(); }
    // Frames presented so far.
    uint32_t FrameCount() const { return mFrameCount; }
    // Writes the last frame as a PNG file; false when there is none or it cannot be written.
    bool WritePng(const std::string& path) const;

private:
    TSurfacePtr mFrame;
    uint32_t mFrameCount = 0;
    bool mKeepsShown = false;
};

// Encodes the surface as PNG bytes (RGBA when it has alpha, else RGB). False on failure.
bool EncodePng(const TSurface& surface, std::string& out);

} // namespace sys
