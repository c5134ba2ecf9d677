// The mouse on a level screen as the window manager delivers it, over the shipped data and art:
// nothing is taken outside play, only the first eight waiting groups can be picked up, seating
// plays its sound, and clicks send the waitress to the stations in click order, plates last.
#include "screens/gamewindow.h"

#include <gtest/gtest.h>

#include "modalwindow.h"
#include "sound.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/screenfade.h"
#include "sim/actorfixtures.h"
#include "sim/customer.h"
#include "sim/shippedplatform.h"

#include <cstring>

using namespace fixtures;

namespace {

class LevelInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPlatform->InitSound();  // the level screen gets its seating sound as it is made
        TGameApp::Create();
        TGameApp::Get()->SetCurrentGameMode(kGameModeWebEndless);  // no tutorial to gate the input
        mManager = mPlatform->GetWindowManager();
        auto* root = new TModalWindow();
        root->SetSize(800, 600);
        mManager->SetRoot(root);
        mGameModal = new TModalWindow();
        mManager->PushModal(mGameModal);
        mWindow = new GameWindow();
        mWindow->SetName("gamewindow");
        mWindow->SetSize(800, 600);
        ASSERT_TRUE(mGameModal->AddChild(mWindow, true));
        auto* fade = new ScreenFade();
        fade->SetName("screenfade");
        fade->SetSize(800, 600);  // over the whole level, as the game script lays it out
        ASSERT_TRUE(mWindow->AddChild(fade, true));
        mWindow->PostCreate();
        mRestaurant = mWindow->GetRestaurant();
        ASSERT_NE(mRestaurant, nullptr);
        ASSERT_NE(mManager->GetTopModal(), mGameModal) << "the intro shows";
        mManager->PopModal();  // the intro is gone, the level not yet started: phase 5
    }
    void TearDown() override { TGameApp::Destroy(); }

    void Send(int type, TIntPoint point) { mManager->HandleEvent(TEvent{type, 0, point.x, point.y}); }
    void Press(TIntPoint point) { Send(kEventMouseDown, point); }
    void Release(TIntPoint point) { Send(kEventMouseUp, point); }
    void Click(TIntPoint point)
    {
        Press(point);
        Release(point);
    }
    // Ticks of 16 ms of the level screen until the level plays.
    void PlayLevel()
    {
        mWindow->PauseGame(false);
        for (int i = 0; i < 100 && mRestaurant->GetPhase().phase != kPhasePlaying; ++i) {
            shipped.Step(16);
            mWindow->Update();
        }
        ASSERT_EQ(mRestaurant->GetPhase().phase, kPhasePlaying);
    }
    // Waiting groups of the shipped regulars, placed along the queue.
    std::vector<TCustomerGroup*> Queue(int count)
    {
        TGroupType type = GroupType();
        std::strcpy(type.graphicType, "regular");
        std::vector<TCustomerGroup*> groups;
        for (int i = 0; i < count; ++i)
            groups.push_back(&mRestaurant->AddWaitingGroup(MakeGroup({0, 1}, type)));
        mRestaurant->LayoutQueue();
        return groups;
    }
    // A point on the group that no group before it in the queue covers.
    static TIntPoint PointOn(const std::vector<TCustomerGroup*>& groups, size_t index)
    {
        const TRect rect = groups[index]->GetCustomers().front()->GetRect();
        EXPECT_LT(rect.left, rect.right) << "the customer has a picture";
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                bool covered = false;
                for (size_t j = 0; j < index && !covered; ++j)
                    for (const auto& customer : groups[j]->GetCustomers())
                        covered = covered || customer->GetRect().Contains(x, y);
                if (!covered)
                    return {x, y};
            }
        }
        ADD_FAILURE() << "group " << index << " is hidden";
        return {};
    }
    static TIntPoint Middle(const TRect& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    // The first point of the screen where the station answers a click.
    TIntPoint HitPoint(const TStation& station) const
    {
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (station.HitTest({x, y}, mRestaurant->GetTutorial())) return {x, y};
        ADD_FAILURE() << "the station takes no click";
        return {-1, -1};
    }

    TShippedPlatform shipped{"quorvel-levelinput"};  // declared first: it outlives the level screen
    TPlatform* mPlatform = shipped.GetPlatform();
    TWindowManager* mManager = nullptr;
    TModalWindow* mGameModal = nullptr;
    GameWindow* mWindow = nullptr;
    TRestaurant* mRestaurant = nullptr;
};

} // namespace

TEST_F(LevelInput, APressOutsidePlayTakesNothing)
{
    std::vector<TCustomerGroup*> groups = Queue(1);
    TIntPoint cart;
    mRestaurant->GetDishCart().GetPosition(cart);
    for (int phase : {kPhaseIntro, kPhaseBrighten}) {
        if (phase == kPhaseBrighten) {
            shipped.Step(16);
            mWindow->Update();
        }
        ASSERT_EQ(mRestaurant->GetPhase().phase, phase);
        Press(PointOn(groups, 0));
        EXPECT_EQ(mRestaurant->GetHold().group, nullptr) << phase;
        Release(PointOn(groups, 0));
        Click(cart);
        EXPECT_TRUE(mRestaurant->GetWaitress().GetQueue().empty()) << phase;
    }
    PlayLevel();
    Click(cart);
    EXPECT_EQ(mRestaurant->GetWaitress().GetQueue().size(), 1u) << "the same click once the level plays";
}


TEST_F(LevelInput, OnlyTheFirstEightWaitingGroupsCanBePickedUp)
{
    PlayLevel();
    Queue(kVisibleQueueGroups + 1);
    std::vector<TCustomerGroup*> groups;
    for (const auto& group : mRestaurant->GetGroups())
        groups.push_back(group.get());
    ASSERT_GT(groups.size(), static_cast<size_t>(kVisibleQueueGroups));
    for (size_t i = 0; i <= static_cast<size_t>(kVisibleQueueGroups); ++i) {
        const TIntPoint point = PointOn(groups, i);
        Press(point);
        EXPECT_EQ(mRestaurant->GetHold().group, i < kVisibleQueueGroups ? groups[i] : nullptr) << i;
        Release(point);
        EXPECT_EQ(mRestaurant->GetHold().group, nullptr) << "back in the queue";
    }
}

TEST_F(LevelInput, AGroupDroppedOnATableSitsDownWithItsSound)
{
    PlayLevel();
    std::vector<TCustomerGroup*> groups = Queue(1);
    TTable& table = *mRestaurant->GetTables().front();
    ASSERT_EQ(table.GetGroup(), nullptr);
    // The level screen's own seating sound, shared through the sound cache.
    std::shared_ptr<TSound> seat = TSound::Get(TString("audio/sfx/sfx_seat_people_snd.ogg"), true, kSoundGroupEffects);
    ASSERT_NE(seat, nullptr);
    EXPECT_FALSE(seat->Stop(-1)) << "not playing yet";
    Press(PointOn(groups, 0));
    ASSERT_EQ(mRestaurant->GetHold().group, groups[0]);
    const TIntPoint drop = Middle(table.GetDropRect());
    Send(kEventMouseMove, drop);
    Release(drop);
    EXPECT_EQ(table.GetGroup(), groups[0]);
    EXPECT_TRUE(seat->Stop(-1)) << "the seating sound plays";
}

TEST_F(LevelInput, ClicksSendTheWaitressToTheStationsInClickOrderAndToReadyPlatesOnly)
{
    PlayLevel();
    TTable& table = *mRestaurant->GetTables().front();
    const TFoodPlateList& plates = mRestaurant->GetPlates();
    plates[0]->StartCooking(table.GetNumber());
    plates[1]->StartCooking(table.GetNumber());
    plates[1]->Update(60.0f, mRestaurant->GetTutorial());
    ASSERT_TRUE(plates[1]->IsReady());
    ASSERT_FALSE(plates[0]->IsReady());
    TIntPoint cooking;
    plates[0]->GetPosition(cooking);
    ASSERT_FALSE(mRestaurant->IsStationAt(cooking)) << "a plate still cooking takes no click";

    Click(HitPoint(mRestaurant->GetDishCart()));
    Click(cooking);
    Click(HitPoint(*plates[1]));
    Click(HitPoint(table));
    Click(HitPoint(mRestaurant->GetTicketStation()));
    const std::deque<TStation*>& queue = mRestaurant->GetWaitress().GetQueue();
    const std::vector<const TStation*> expected = {&mRestaurant->GetDishCart(), plates[1].get(), &table,
                                                   &mRestaurant->GetTicketStation()};
    EXPECT_EQ(std::vector<const TStation*>(queue.begin(), queue.end()), expected);
}

// The fade lies over the whole level and is hit before the HUD, as on the game script's level
// screen: once the level plays and the fade is clear, a press on a HUD button (the endless
// shift's upgrade) reaches the button, not the fade.
TEST_F(LevelInput, AClearFadeLetsThePressThroughToTheHudBeneathIt)
{
    struct TButton : TWindow {
        bool OnMouseDown(TIntPoint) override { return ++presses, true; }
        int presses = 0;
    };
    TWindow* fade = mWindow->FindChild("screenfade", kAnyDepth);
    ASSERT_NE(fade, nullptr);
    auto* button = new TButton();
    button->SetName("upgrade");
    button->SetPosition(660, 500);
    button->SetSize(120, 40);
    ASSERT_TRUE(mWindow->AddChild(button, true));
    PlayLevel();
    Press({720, 520});
    Release({720, 520});
    EXPECT_EQ(button->presses, 1);
    EXPECT_FALSE(fade->IsVisible());
}
