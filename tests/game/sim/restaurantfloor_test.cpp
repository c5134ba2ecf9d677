// The floor as the restaurant builds it: the layout makes the tables and the waitress walks
// around them.
#include <gtest/gtest.h>

#include "actorfixtures.h"

#include "sim/layout.h"

#include <string>

using namespace fixtures;

TEST(RestaurantFloor, LayoutTablesAreNumberedInOrderAndBlockTheWaitressPath)
{
    std::string grid;
    // Rows 3 and 6 hold one digit each and the other rows only dashes, so the two-seat table comes
    // first and the four-seat one second.
    for (int row = 0; row < kLayoutRows; ++row)
        grid += (row == 3 ? "2b--------------" : row == 6 ? "-y4r------------" : "----------------") + std::string("\n");
    TLayout layout;
    layout.LoadText(grid.c_str());
    std::vector<std::unique_ptr<TTable>> tables;
    // The number is the vector's size before the push, so the tables get 0 and 1 in placement
    // order.
    for (const TTablePlacement& p : layout.TablePlacements())
        tables.push_back(std::make_unique<TTable>(static_cast<int>(tables.size()), p.seatCount, p.colours, p.x, p.y));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->GetNumber(), 0);
    EXPECT_EQ(tables[0]->GetKindSeatCount(), 2);
    EXPECT_EQ(tables[1]->GetNumber(), 1);
    EXPECT_EQ(tables[1]->GetKindSeatCount(), 4);

    // Declared after the tables, so the waitress is destroyed before them.
    TRestaurantPieces pieces;
    pieces.waitress.BlockTables(tables);
}
