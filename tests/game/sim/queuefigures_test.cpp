// The shipped customers as they wait by the door: a group's figure and heart row fit the queue's
// 40 px steps, so neighbouring groups never cover each other, in every standing pose.
#include <gtest/gtest.h>

#include "actorfixtures.h"
#include "platform/display/dxcontext.h"
#include "platform/display/dxdisplayhandler.h"
#include "shippedplatform.h"

#include "sim/customer.h"
#include "sim/customergroup.h"
#include "sim/queueinput.h"
#include "sim/upgradesequence.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

constexpr int kMostHearts = 10;
// The part of the screen the queue's first two places may reach: the door's side, below the HUD.
constexpr TRect kDoorSide{0, 200, 400, 600};
constexpr const char* kFigureTypes[] = {"regular", "elder", "business", "family", "teen", "old_male", "young_female"};

struct TPose {
    const char* name;
    std::function<void(TCustomer&)> take;
};

class QueueFigures : public ::testing::Test {
protected:
    void SetUp() override
    {
        look.Load(TString("assets/restaurants/diner/"));
        empty = Frame([] {});
    }

    // The look, then what draw adds over it, as one frame; the door's side of the screen as drawn.
    std::vector<uint32_t> Frame(const std::function<void()>& draw)
    {
        EXPECT_TRUE(platform->BeginDraw(false));
        look.Draw();
        draw();
        platform->EndDraw(true);
        auto* handler = static_cast<TDxDisplayHandler*>(platform->GetDisplayHandler());
        sys::TSurface& back = *handler->mData->mDxContext->GetBackBuffer();
        std::vector<uint32_t> pixels;
        for (int y = kDoorSide.top; y < kDoorSide.bottom; ++y)
            for (int x = kDoorSide.left; x < kDoorSide.right; ++x)
                pixels.push_back(back.Row(y)[x] & 0x00FFFFFFu);
        return pixels;
    }
    // The rectangle of the pixels the group changes, in its queue place, in the pose.
    TRect Extent(const char* type, int place, const TPose& pose)
    {
        auto group = Waiting(type, place);
        group->AddHearts(kMostHearts);
        for (const auto& customer : group->GetCustomers())
            pose.take(*customer);
        const std::vector<uint32_t>& before = empty;
        const std::vector<uint32_t> after = Frame([&] { group->Draw(false); });
        TRect extent{kDoorSide.right, kDoorSide.bottom, kDoorSide.left, kDoorSide.top};
        const int width = kDoorSide.right - kDoorSide.left;
        for (int y = kDoorSide.top; y < kDoorSide.bottom; ++y) {
            for (int x = kDoorSide.left; x < kDoorSide.right; ++x) {
                const size_t at = static_cast<size_t>((y - kDoorSide.top) * width + x - kDoorSide.left);
                if (before[at] == after[at])
                    continue;
                extent = {std::min(extent.left, x), std::min(extent.top, y), std::max(extent.right, x + 1),
                          std::max(extent.bottom, y + 1)};
            }
        }
        EXPECT_LT(extent.left, extent.right) << type << " draws nothing";
        return extent;
    }

    // A group of the type waiting in its place.
    static std::unique_ptr<TCustomerGroup> Waiting(const char* type, int place)
    {
        TGroupType groupType = GroupType();
        std::strcpy(groupType.graphicType, type);
        auto group = MakeGroup({0, 1, 2, 3}, groupType);
        group->MoveTo({kQueueX, kQueueFrontY - place * kQueueSpacing});
        return group;
    }

    TShippedPlatform shipped{"quorvel-queue"};  // declared first: it outlives the pictures
    TPlatform* platform = shipped.GetPlatform();
    TUpgradeSequence look;
    std::vector<uint32_t> empty;  // the look alone, which covers the whole screen
};

} // namespace

TEST_F(QueueFigures, NeighbouringGroupsAndTheirHeartRowsNeverCoverEachOther)
{
    const TPose poses[] = {
        {"standing", [](TCustomer& c) { c.SetMood(0); }},
        {"unhappy", [](TCustomer& c) { c.SetMood(1); }},
        {"mad", [](TCustomer& c) { c.SetMood(2); }},
        {"under the pointer", [](TCustomer& c) { c.SetRollover(true); }},
    };
    for (const char* type : kFigureTypes) {
        for (const TPose& pose : poses) {
            SCOPED_TRACE(std::string(type) + ", " + pose.name);
            const TRect front = Extent(type, 0, pose);
            const TRect behind = Extent(type, 1, pose);
            EXPECT_LE(front.bottom - front.top, kQueueSpacing);
            EXPECT_LE(behind.bottom, front.top) << "the group behind reaches down to " << behind.bottom
                                                << ", the front one up to " << front.top;
        }
    }
}

// The front of the queue is looked at first, so a group's pointer rectangle must not reach the
// figure of the group behind it; each figure picks its own group.
TEST_F(QueueFigures, AFigurePicksItsOwnGroup)
{
    for (const char* type : kFigureTypes) {
        SCOPED_TRACE(type);
        auto front = Waiting(type, 0);
        auto behind = Waiting(type, 1);
        // The middle of each small figure: left of its heart row, 40 px above its point.
        const TIntPoint frontFigure{kQueueX - 28, kQueueFrontY - 40};
        const TIntPoint behindFigure{kQueueX - 28, kQueueFrontY - kQueueSpacing - 40};
        EXPECT_TRUE(front->FindCustomerAt(frontFigure));
        EXPECT_FALSE(front->FindCustomerAt(behindFigure));
        EXPECT_TRUE(behind->FindCustomerAt(behindFigure));
    }
}
