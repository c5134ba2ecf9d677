// The main menu, the player chooser and the restaurant chooser.
#include "app/gameapp.h"
#include "screens/chooseplayer.h"
#include "screens/chooserestaurant.h"
#include "screens/mainmenu.h"

#include "screenfixture.h"

namespace screens {
namespace {

// The app object is created after the window manager exists and destroyed before it goes, so
// TearDown undoes SetUp in reverse.
class MenuTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        TGameApp::Create();
        modal = PushPanel();
    }
    void TearDown() override
    {
        TGameApp::Destroy();
        // The preload check outlives the test that installs it, so it is cleared here and no later
        // test inherits it.
        SetPreloadCheck(nullptr);
        ScreenTest::TearDown();
    }
    TModalWindow* modal = nullptr;
};

TEST_F(MenuTest, PlayerChooserWithoutPlayersOffersOnlyANewPlayer)
{
    auto* chooser = new ChoosePlayerWindow();
    modal->AddChild(chooser, true);
    for (int i = 0; i < ChoosePlayerWindow::kMaxPlayers; ++i)
        Button(chooser, TString::FormatString("button%d", i).CStr());
    // Each button starts in the opposite state to the one expected, so PostCreate has to change
    // all four. The std::string makes the comparison look at the characters, not at two pointers.
    for (const char* name : {"delete", "chooseok", "editname", "newplayer"})
        Button(chooser, name)->SetVisible(name != std::string("newplayer"));
    chooser->PostCreate();
    for (int i = 0; i < ChoosePlayerWindow::kMaxPlayers; ++i)
        EXPECT_FALSE(Visible(chooser, TString::FormatString("button%d", i).CStr())) << i;
    for (const char* name : {"delete", "chooseok", "editname"})
        EXPECT_FALSE(Visible(chooser, name)) << name;
    EXPECT_TRUE(Visible(chooser, "newplayer"));
    // Selection 0 alone does not mean that a player exists; the empty name tells the two apart.
    EXPECT_EQ(chooser->GetCurrentSelectedUser(), 0);
    EXPECT_STREQ(chooser->GetSelectedPlayerName().CStr(), "");
}

TEST_F(MenuTest, MainMenuHidesTheGreetingAndOpensLoadingOnlyUntilPreloaded)
{
    for (bool preloaded : {false, true}) {
        // A lambda without captures can read a static but not the loop variable. The assignment is
        // separate because a static's initialiser would run on the first pass alone.
        static bool sPreloaded;
        sPreloaded = preloaded;
        SetPreloadCheck([] { return sPreloaded; });
        auto* menu = new MainMenu();
        modal->AddChild(menu, true);
        Text(menu, "welcome", "hello");
        Plain(menu, "changeplayer");
        int modals = wm->GetModalCount();
        menu->PostCreate();
        EXPECT_FALSE(Visible(menu, "welcome"));
        EXPECT_FALSE(Visible(menu, "changeplayer"));
        EXPECT_EQ(wm->GetModalCount(), modals + (preloaded ? 0 : 1)) << preloaded;
        // Takes the loading window off again, so the second pass starts from the same stack.
        while (wm->GetModalCount() > modals)
            wm->PopModal();
    }
}

TEST_F(MenuTest, RestaurantChooserStoresThePictureClicked)
{
    auto* chooser = new ChooseRestaurant();
    modal->AddChild(chooser, true);
    for (int i = 1; i <= ChooseRestaurant::kRestaurantCount; ++i) {
        // Pictures are 100 wide at a pitch of 150, which leaves gaps of 50: r1 spans x 20 to 120,
        // r2 170 to 270 and r3 320 to 420.
        int left = 20 + (i - 1) * 150;
        Plain(chooser, TString::FormatString("r%d", i).CStr(), {left, 100, left + 100, 200});
    }
    chooser->SetPosition(0, 0);
    chooser->PostCreate();
    EXPECT_FALSE(Visible(chooser, "r1"));  // the chooser draws them itself
    int modals = wm->GetModalCount();

    EXPECT_FALSE(chooser->OnMouseDown(TIntPoint{140, 150}));  // between r1 and r2
    EXPECT_EQ(wm->GetModalCount(), modals);
    EXPECT_TRUE(chooser->OnMouseDown(TIntPoint{320, 200}));  // r3's bottom right corner
    // The stored restaurant counts from 0, so picture r3 is stored as 2.
    EXPECT_EQ(TGameApp::Get()->GetCurrentRestaurant(), 2);
    EXPECT_EQ(wm->GetModalCount(), modals + 1);
}

}  // namespace
}  // namespace screens
