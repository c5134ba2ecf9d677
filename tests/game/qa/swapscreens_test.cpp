// Screens that replace the contents of the menu's modal window (SwapToModal) must still cover the
// screen: the cleared modal has no size of its own for them to fill.
#include "modalwindow.h"
#include "script/windowscriptfixture.h"

#include "app/gameapp.h"
#include "app/gamemain.h"
#include "app/portalbuild.h"
#include "screens/gamewindow.h"
#include "screens/mainmenu.h"
#include "sim/restaurant.h"

namespace {

class SwapScreenTest : public WindowScriptTest {
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        // ReadFile names files under "assets/", as the game runs from the folder above the tree.
        std::filesystem::current_path(std::filesystem::path(QF_ASSETS_DIR).parent_path());
        TGameApp::Create();
        RegisterPortalFunctions(L);  // the main menu's sound switch, version and download button
        RegisterGameWindowTypes(mManager);
        SetPreloadCheck([] { return true; });
    }
    void TearDown() override
    {
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
        SetPreloadCheck(nullptr);
        TGameApp::Destroy();
        WindowScriptTest::TearDown();
    }
};

TEST_F(SwapScreenTest, SwappedScreensCoverTheScreen)
{
    struct TCase {
        const char* script;
        const char* window;
    };
    const TCase cases[] = {
        {"scripts/chooserestaurant.lua", "chooserestaurant"},
        {"scripts/game.lua", "gamewindow"},
    };
    for (const TCase& c : cases) {
        // As the menu does it: its own modal, then a button swaps the screen in.
        Run(std::string("return function() local id = PushModal('menu'); ReadFile('scripts/mainmenu.lua'); ") +
            "SwapToModal('" + c.script + "'); WaitForCloseMessage(id) end");
        // The level screen opens its intro above itself, so the screen is looked for from the root.
        TWindow* screen = mRoot->FindChild(c.window, -1);
        ASSERT_NE(screen, nullptr) << c.script;
        TWindow* modal = screen->GetParent();
        EXPECT_EQ(screen->GetWidth(), 800) << c.script;
        EXPECT_EQ(screen->GetHeight(), 600) << c.script;
        EXPECT_EQ(modal->GetWidth(), 800) << c.script;
        EXPECT_EQ(modal->GetHeight(), 600) << c.script;
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
    }
    EXPECT_FALSE(Logged("Lua error"));
}

}  // namespace
