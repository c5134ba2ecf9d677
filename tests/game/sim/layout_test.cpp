/*
 * Writes small floor plans as text, loads them into a layout and checks the tables, chair colours
 * and drink station read from them. Grid fills in the rows a test leaves out, so each plan shows
 * only what matters to it. A layout is loaded first and then asked for its placements, and the
 * upgrade test hands earlier placements back as a filter. The last test takes the same path from
 * enciphered files.
 */
#include "gametestfiles.h"

#include "sim/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// True for a placement's layout point.
bool Among(const std::vector<TTablePlacement>& tables, int x, int y)
{
    // Points are compared exactly, which works because a given digit, row and column yield the
    // same whole numbers each time.
    for (const TTablePlacement& table : tables) {
        if (table.x == x && table.y == y)
            return true;
    }
    return false;
}

const char* const kEmptyRow = "----------------";

// Thirteen rows of 16 characters; rows not given are empty floor.
std::string Grid(std::initializer_list<std::pair<int, const char*>> rows, const char* lineEnd = "\n")
{
    // Starting from the full number of rows keeps the plan complete whatever is passed in; row
    // numbers must be below kLayoutRows, as they index the list directly.
    std::vector<std::string> lines(kLayoutRows, kEmptyRow);
    for (const auto& [row, text] : rows)
        lines[row] = text;
    std::string out;
    for (const std::string& line : lines)
        out += line + lineEnd;
    return out;
}

} // namespace

TEST(Layout, PositionsAndChairColours)
{
    TLayout layout;
    // The letters r, b, g, y and p stand for colours 0 to 4 in either case, and others, such as
    // the c and x here, give 5. Colours run down the left side and then up the right: y, p, B, r
    // around the '4' reads 3, 4, 1, 0.
    layout.LoadText(Grid({{2, "---------------g"}, {3, "2b--------------"}, {6, "-y4r------------"}, {7, "-p4B------------"},
                          {8, "----R6y---------"}, {9, "----c6x---------"}, {10, "----G6P---------"}}).c_str());
    const std::vector<TTablePlacement> tables = layout.TablePlacements();
    ASSERT_EQ(tables.size(), 3u);

    // A '2' in column 0 takes its left chair from the last cell of the row above.
    EXPECT_EQ(tables[0].seatCount, 2);
    EXPECT_EQ(tables[0].x, 180);
    EXPECT_EQ(tables[0].y, 218);
    EXPECT_EQ(tables[0].colours, (std::vector<int>{2, 1}));

    // The second '4' of a column is the same table.
    EXPECT_EQ(tables[1].seatCount, 4);
    EXPECT_EQ(tables[1].x, 250);
    EXPECT_EQ(tables[1].y, 345);
    EXPECT_EQ(tables[1].colours, (std::vector<int>{3, 4, 1, 0}));
    // The lower '4' is blanked in the grid, so it cannot start a table of its own.
    EXPECT_EQ(layout.GetCell(7, 2), kLayoutEmptyCell);

    EXPECT_EQ(tables[2].seatCount, 6);
    // Column 5 at 35 px a column, counted from 180.
    EXPECT_EQ(tables[2].x, 180 + 35 * 5);
    EXPECT_EQ(tables[2].y, 435);
    EXPECT_EQ(tables[2].colours, (std::vector<int>{0, 5, 2, 4, 5, 3}));
}

TEST(Layout, RowPositionsOfEveryDigit)
{
    // The steps are 36 or 37 px, so the values are spelled out from row 3 on. A '6' lies level
    // with a '2' one row lower (254 for row 3), and a '4' about halfway between.
    const int y2[] = {218, 254, 290, 326, 363, 399, 435, 471, 507, 543};
    const int y4[] = {236, 272, 308, 345, 381, 417, 453, 489, 525, 561};
    const int y6[] = {254, 290, 326, 363, 399, 435, 471, 507, 543, 580};
    for (int row = 3; row < kLayoutRows; ++row) {
        int x = 0;
        int y = 0;
        TLayout::TablePosition('2', row, 15, x, y);
        EXPECT_EQ(x, 705);
        EXPECT_EQ(y, y2[row - 3]);
        TLayout::TablePosition('4', row, 0, x, y);
        EXPECT_EQ(y, y4[row - 3]);
        TLayout::TablePosition('6', row, 0, x, y);
        EXPECT_EQ(y, y6[row - 3]);
    }
}

TEST(Layout, ReadingRulesForLinesAndLength)
{
    // Any line ending works; a line of 17 characters shifts every later row by one.
    TLayout crlf;
    EXPECT_TRUE(crlf.LoadText(Grid({{4, "2---------------"}}, "\r\n").c_str()));
    EXPECT_EQ(crlf.GetCell(4, 0), '2');

    std::string shifted;
    // Row 0 takes 16 characters and the next one is 'Z', not a line end, so nothing is skipped.
    // Row 1 then begins with 'Z', the newline and the '2' meant for its first cell.
    for (int row = 0; row < kLayoutRows; ++row)
        shifted += std::string(row == 1 ? "2" : "-") + std::string(15, '-') + "Z\n";
    TLayout longLine;
    longLine.LoadText(shifted.c_str());
    EXPECT_EQ(longLine.GetCell(1, 0), 'Z');
    EXPECT_EQ(longLine.GetCell(1, 1), '\n');
    EXPECT_EQ(longLine.GetCell(1, 2), '2');

    // Cells past the end of a short text are zero; past 512 characters they stay '-'.
    TLayout shortText;
    EXPECT_FALSE(shortText.LoadText("2"));  // a cut layout tells
    EXPECT_EQ(shortText.GetCell(0, 0), '2');
    EXPECT_EQ(shortText.GetCell(0, 1), 0);
    EXPECT_EQ(shortText.GetCell(12, 15), 0);
    // Each row is 46 characters, as the spaces are skipped like line ends, so the whole text is
    // 598 long and row 11 starts at 11 x 46 = 506.
    std::string wide;
    for (int row = 0; row < kLayoutRows; ++row)
        wide += std::string(16, 'a') + std::string(30, ' ');
    TLayout longText;
    EXPECT_FALSE(longText.LoadText(wide.c_str()));
    EXPECT_EQ(longText.GetCell(11, 5), 'a');  // row 11 starts at 506: six characters are left
    EXPECT_EQ(longText.GetCell(11, 6), kLayoutEmptyCell);
    EXPECT_EQ(longText.GetCell(12, 0), kLayoutEmptyCell);
}

TEST(Layout, DrinkStationOnlyLowerCaseInTheTopRows)
{
    // Row 2 is the last one that counts: the same letter in row 3 gives no station, nor does a
    // capital in row 0.
    const std::pair<std::string, bool> cases[] = {
        {Grid({{2, "---------------d"}}), true},
        {Grid({{0, "D---------------"}}), false},
        {Grid({{3, "d---------------"}}), false},
        {"", false},
    };
    for (const auto& [text, drinks] : cases) {
        TLayout layout;
        layout.LoadText(text.c_str());
        EXPECT_EQ(layout.HasDrinkStation(), drinks) << text;
    }
}

TEST(Layout, ExistingTablesAreNotMadeAgain)
{
    TLayout base;
    base.LoadText(Grid({{4, "-r2b------------"}, {8, "---------g4y----"}}).c_str());
    std::vector<TTablePlacement> tables = base.TablePlacements();
    ASSERT_EQ(tables.size(), 2u);
    // Holds the list by reference, so a table added to it later counts as existing in the calls
    // that follow.
    const auto there = [&](int x, int y) { return Among(tables, x, y); };
    EXPECT_TRUE(base.TablePlacements(there, false).empty());

    // An upgrade layout repeats both tables and adds two: only the first new one comes.
    TLayout upgrade;
    upgrade.LoadText(Grid({{4, "-r2b---2---2----"}, {8, "---------g4y----"}}).c_str());
    // With true the search ends at the first new table, the one in column 7; the '2' in column 11
    // is left for a later call.
    const std::vector<TTablePlacement> added = upgrade.TablePlacements(there, true);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].x, 180 + 35 * 7);
    EXPECT_EQ(added[0].y, 254);
    tables.push_back(added[0]);
    // Passing false asks for all new tables, so a result of one shows that only column 11 remains.
    EXPECT_EQ(upgrade.TablePlacements(there, false).size(), 1u) << "the last table is still new";
}

TEST(Layout, LoadReadsEncipheredFilesAndRefusesPathNames)
{
    TScratchFolder folder;
    folder.WriteEnciphered("assets/layouts/small.txt", Grid({{5, "--2-------------"}}));
    // This file really exists two folders above the layouts, so the path name below fails because
    // of its form and not because nothing is there.
    folder.WriteEnciphered("outside.txt", Grid({{5, "--2-------------"}}));
    TLayout layout;
    layout.Load("small", folder.Files());
    const std::vector<TTablePlacement> tables = layout.TablePlacements();
    EXPECT_EQ(tables.size(), 1u);

    for (const char* name : {"missing", "../../outside", ""}) {
        TLayout other;
        // A refused or missing name leaves a layout that can still be asked, with no tables and no
        // drink station.
        other.Load(name, folder.Files());
        EXPECT_TRUE(other.TablePlacements().empty()) << name;
        EXPECT_FALSE(other.HasDrinkStation());
    }
}
