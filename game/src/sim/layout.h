// A floor layout: a 13 x 16 text picture in assets/layouts/ of the tables (digits 2, 4, 6),
// their chair colours (the letters beside them) and the drink station ('d' in the top rows).
#pragma once
#include "tstring.h"

#include <functional>
#include <vector>

class TDataFiles;

constexpr int kLayoutRows = 13;
constexpr int kLayoutColumns = 16;
constexpr int kLayoutCells = kLayoutRows * kLayoutColumns;
constexpr int kLayoutTextLimit = 512;   // only the first 512 characters of a file count
constexpr int kLayoutDrinkRows = 3;     // rows 0..2 may hold the drink station
constexpr int kLayoutFirstTableRow = 3;
constexpr int kMaxTableSeats = 6;
constexpr int kNoColour = 5;
constexpr char kLayoutEmptyCell = '-';
constexpr char kLayoutFolder[] = "assets/layouts/";
constexpr char kLayoutExtension[] = ".txt";
// Table positions: columns 35 px apart from x 180, rows spread over 470 px from y 110.
constexpr int kLayoutLeft = 180;
constexpr int kLayoutColumnWidth = 35;
constexpr int kLayoutTop = 110;
constexpr int kLayoutHeight = 470;

// Where the layout puts one table, and its chairs' colours in the table's chair order.
struct TTablePlacement {
    int seatCount = 0;
    int x = 0;
    int y = 0;
    std::vector<int> colours;
};

class TLayout {
public:
    // Every cell '-'.
    TLayout();
    virtual ~TLayout() = default;

    // Reads assets/layouts/<name>.txt through files. A name that is not a plain file name reads as
    // a missing file.
    void Load(const TString& name, const TDataFiles& files);
    // Reads the grid from a deciphered layout text; false when the text ran out before the grid
    // was full.
    bool LoadText(const char* text);

    // True when rows 0..2 hold a 'd'.
    bool HasDrinkStation() const;
    char GetCell(int row, int column) const { return mCells[row * kLayoutColumns + column]; }

    // The placement of every table digit that exists(x, y) does not report as there already, in
    // layout order; with firstNewOnly only the first new one.
    std::vector<TTablePlacement> TablePlacements(const std::function<bool(int, int)>& exists, bool firstNewOnly);
    // Every table of the layout.
    std::vector<TTablePlacement> TablePlacements() { return TablePlacements(nullptr, false); }

    // The walk behind TablePlacements: exists(x, y) tells a table that is already there, create
    // receives each new one.
    void ScanTables(const std::function<bool(int, int)>& exists, const std::function<void(const TTablePlacement&)>& create,
                    bool firstNewOnly);

    // The position of a table digit at (row, column).
    static void TablePosition(char digit, int row, int column, int& x, int& y);
    // The chair colour of a cell character (5 for none).
    static int ColourOfCell(char cell);

private:
    // The colour of the cell at index in the run of 208 cells (5 past either end).
    int ColourAt(int index) const;

    char mCells[kLayoutCells];
};
