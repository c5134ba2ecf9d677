/*
 * Remembers display settings, viewports and cursor calls in its own fields and draws nothing.
 * SetDisplay is the central path: it stores the mode, resets the viewport to the whole display
 * and, when the hub has a window, moves and shows that window and flags a display reset.
 * SetFullscreen goes through it with the stored size. The viewport calls work on the stored
 * rectangle and a stack of earlier ones. Two static values shared by all instances record a
 * destruction and the cursor updates that follow it.
 */
#include "stubdisplayhandler.h"

#include "enginehub.h"
#include "platform/display/displayoutput.h"
#include "sys/window.h"

// Set by the destructor of any instance and not cleared here, so code that creates several
// handlers must reset it itself.
std::atomic<bool> TStubDisplayHandler::sDeleted{false};
std::atomic<int> TStubDisplayHandler::sCallsAfterDelete{0};

TStubDisplayHandler::~TStubDisplayHandler()
{
    sDeleted = true;
}

bool TStubDisplayHandler::SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow)
{
    (void)force;
    (void)quiet;
    mDisplayWidth = width;
    mDisplayHeight = height;
    mFullscreen = fullscreen;
    mLastChildWindow = childWindow;
    mViewport = TRect{0, 0, width, height};
    TEngineHub* platform = GetHub();
    // The mode is already stored at this point, so the handler also works with no hub or window
    // and reports success.
    if (platform == nullptr || platform->GetWindow() == 0) return true;
    sys::TWindowSystem* windows = sys::GetWindowSystem();
    float scale = platform->GetDisplayScale();
    // The window is scaled but the stored size is not: 800 x 600 at scale 1.5 makes a 1200 x 900
    // window.
    windows->MoveWindow(platform->GetWindow(), 0, 0, static_cast<int>(width * scale), static_cast<int>(height * scale));
    windows->SetFullscreen(platform->GetWindow(), fullscreen);
    // A child window leaves the application window's visibility alone.
    if (!childWindow) DisplayOutput().ShowAppWindow(!fullscreen, fullscreen);
    platform->SetDisplayResetPending();
    return true;
}

void TStubDisplayHandler::GetDisplay(int* width, int* height, bool* fullscreen)
{
    if (width) *width = mDisplayWidth;
    if (height) *height = mDisplayHeight;
    if (fullscreen) *fullscreen = mFullscreen;
}

// Passes false for childWindow, so it also overwrites the remembered child window flag, and it
// discards the current viewport as SetDisplay does.
bool TStubDisplayHandler::SetFullscreen(bool fullscreen)
{
    return SetDisplay(mDisplayWidth, mDisplayHeight, fullscreen, false, false, false);
}

void TStubDisplayHandler::SetViewport(int left, int top, int right, int bottom)
{
    mViewport = TRect{left, top, right, bottom};
}

void TStubDisplayHandler::GetViewport(int* left, int* top, int* right, int* bottom)
{
    if (left) *left = mViewport.left;
    if (top) *top = mViewport.top;
    if (right) *right = mViewport.right;
    if (bottom) *bottom = mViewport.bottom;
}

void TStubDisplayHandler::PushViewport(int left, int top, int right, int bottom)
{
    mViewportStack.push_back(mViewport);
    SetViewport(left, top, right, bottom);
}

// Without a matching push the current viewport stays in force.
void TStubDisplayHandler::PopViewport()
{
    if (mViewportStack.empty()) return;
    mViewport = mViewportStack.back();
    mViewportStack.pop_back();
}

TIntPoint TStubDisplayHandler::UpdateMouseCursor(int x, int y)
{
    if (sDeleted) ++sCallsAfterDelete;
    ++mCursorUpdates;
    if (x == -1 && y == -1) return TIntPoint{-1, -1};
    return TIntPoint{x, y};
}

TIntPoint TStubDisplayHandler::GetMousePosition()
{
    TEngineHub* platform = GetHub();
    // With no window to measure from, the answer is a value-initialised point.
    if (platform == nullptr || platform->GetWindow() == 0) return {};
    int x = 0, y = 0;
    sys::GetWindowSystem()->GetPointerPosition(platform->GetWindow(), &x, &y);
    return TIntPoint{x, y};
}

bool TStubDisplayHandler::SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY)
{
    (void)hotX;
    (void)hotY;
    ++mCursorSets;
    // Only the presence of an image is noted; the texture is not kept.
    mLastCursorHadImage = image != nullptr;
    return true;
}
