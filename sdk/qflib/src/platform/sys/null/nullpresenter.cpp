// The null presenter: frames in memory, written as PNG on request.
#include "sys/presenter.h"

#include <cstdio>
#include <memory>

#include "sys/path.h"

namespace sys {

// Keeps a copy of the source part of back as the shown frame; an empty source means the whole
// surface. The frame takes the source's size, so nothing is scaled to the destination: source 100,
// 50, 420, 290 gives a frame of 320 by 240.
DisplayResult TNullPresenter::Present(const TSurface& back, const TIntRect& source, const TIntRect& destination)
{
    (void)destination;
    if (back.IsLost())
        return kErrSurfaceLost;
    TIntRect src = source;
    if (src.IsEmpty())
        src = {0, 0, back.Width(), back.Height()};
    if (!mFrame || mFrame->Width() != src.Width() || mFrame->Height() != src.Height())
        mFrame = TSurface::Create(src.Width(), src.Height(), back.Format(), kSurfaceOffscreen);
    if (!mFrame)
        return kErrInvalidParams;
    const DisplayResult hr = CopyRect(*mFrame, 0, 0, back, &src);
    if (Failed(hr))
        return hr;
    ++mFrameCount;
    return kResultOk;
}

DisplayResult TNullPresenter::PresentChanged(const TSurface& picture, const TIntRect* rects, int count)
{
    // Patching rectangles works only on a frame that matches the picture in size and format, since
    // both then share coordinates; otherwise the base class handles the call.
    if (picture.IsLost() || !mFrame || mFrame->Width() != picture.Width() || mFrame->Height() != picture.Height() ||
        mFrame->Format() != picture.Format())
        return TPresenter::PresentChanged(picture, rects, count);
    for (int i = 0; i < count; ++i)
        CopyRect(*mFrame, rects[i].left, rects[i].top, picture, &rects[i]);
    ++mFrameCount;
    return kResultOk;
}

bool TNullPresenter::CopyShown(TSurface& into, const TIntRect* rects, int count)
{
    // On false, into has not been touched: shown frames are not kept, none exists yet, or the
    // sizes differ.
    if (!mKeepsShown || !mFrame || mFrame->Width() != into.Width() || mFrame->Height() != into.Height())
        return false;
    for (int i = 0; i < count; ++i)
        CopyRect(into, rects[i].left, rects[i].top, *mFrame, &rects[i]);
    return true;
}

bool TNullPresenter::WritePng(const std::string& path) const
{
    if (!mFrame)
        return false;
    std::string bytes;
    // Encoding comes before the file is opened, so a failure here does not truncate an existing
    // file.
    if (!EncodePng(*mFrame, bytes))
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(NativePath(path).c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

} // namespace sys
