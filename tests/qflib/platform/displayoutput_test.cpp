// The platform's display output on the in-memory window system: an embedded game going to full
// screen leaves its host for the desktop and comes back into it.
#include "platform/display/displayoutput.h"

#include "platform_fixture.h"

namespace {

TEST_F(PlatformTest, EmbeddedFullScreenLeavesTheHostAndComesBackToFillIt)
{
    TDisplayOutput& output = DisplayOutput();
    const sys::TFakeWindowSystem::TFakeWindow* own = mWindows.Find(mWindow);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->params.child);

    // As the display handler sets up full screen while embedded.
    output.AttachToHost(false);
    output.SetWindowMode(true, false, 800, 600);
    own = mWindows.Find(mWindow);
    EXPECT_FALSE(own->params.child);
    EXPECT_EQ(own->params.parent, sys::kNoWindow);
    EXPECT_TRUE(own->fullscreen);
    EXPECT_TRUE(own->shown);

    // And windowed again: inside the host, no longer full screen, filling the host.
    output.AttachToHost(true);
    output.SetWindowMode(false, true, 800, 600);
    own = mWindows.Find(mWindow);
    EXPECT_TRUE(own->params.child);
    EXPECT_EQ(own->params.parent, kHostWindow);
    EXPECT_FALSE(own->fullscreen);
    const sys::TWindowBox host = mWindows.GetClientBox(kHostWindow);
    ASSERT_EQ(host.right - host.left, 400); // as the fixture made it
    const sys::TWindowBox box = mWindows.GetClientBox(mWindow);
    EXPECT_EQ(box.right - box.left, host.right - host.left);
    EXPECT_EQ(box.bottom - box.top, host.bottom - host.top);

    // Attached twice, the window stays where it is.
    output.AttachToHost(true);
    EXPECT_EQ(mWindows.Find(mWindow)->params.parent, kHostWindow);
}

} // namespace
