/*
 * Turns a text picture of 13 rows by 16 columns into table positions and chair colours. Load finds
 * the file and LoadText copies its characters into the cell grid; ScanTables then walks the grid
 * from row 3 down and hands out a placement where the caller knows of no table yet. The scan also
 * erases the lower digits of tall tables, so asking for placements changes the grid; a later scan
 * still finds the same tables by their top digits.
 */
#include "sim/layout.h"

#include "debug.h"

#include "data/datafiles.h"
#include "data/datatext.h"

#include <cstring>

namespace {

bool IsLayoutBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

} // namespace

TLayout::TLayout()
{
    std::memset(mCells, kLayoutEmptyCell, sizeof(mCells));
}

void TLayout::Load(const TString& name, const TDataFiles& files)
{
    if (!IsSafeDataName(name)) {
        if (!name.IsEmpty())
            DebugLog("Layout name \"%s\" refused", name.CStr());
        // Empty text fills the grid with zeros, which count as neither table, colour nor drink
        // station, so nothing of the layout loaded before remains.
        LoadText("");
        return;
    }
    const TString path = TString(kLayoutFolder) + name + TString(kLayoutExtension);
    const TString text = files.Read(path.CStr());
    // An empty text was logged by the reader; a short one is damage of its own.
    if (!LoadText(text.CStr()) && !text.IsEmpty())
        DebugLog("Layout %s: fewer than %d x %d cells (damaged?); the rest stay empty", path.CStr(), kLayoutRows,
                 kLayoutColumns);
}

bool TLayout::LoadText(const char* text)
{
    // Text shorter than the limit reads as zeros beyond its end; when the limit runs out first
    // the cells left over keep '-'.
    char buffer[kLayoutTextLimit] = {};
    for (int i = 0; text && i < kLayoutTextLimit && text[i]; ++i)
        buffer[i] = text[i];
    std::memset(mCells, kLayoutEmptyCell, sizeof(mCells));
    int at = 0;
    for (int row = 0; row < kLayoutRows; ++row) {
        // Blanks are skipped between rows, whatever their number, so both line-ending styles work.
        // A blank inside a row, or before the first one, is stored as a cell.
        if (row > 0) {
            while (at < kLayoutTextLimit && IsLayoutBlank(buffer[at]))
                ++at;
        }
        for (int column = 0; column < kLayoutColumns; ++column) {
            if (at >= kLayoutTextLimit)
                return false;
            mCells[row * kLayoutColumns + column] = buffer[at++];
        }
    }
    // A zero cell was copied from beyond the end of the text, which is how a short text shows.
    return std::memchr(mCells, 0, sizeof mCells) == nullptr;
}

bool TLayout::HasDrinkStation() const
{
    return std::memchr(mCells, 'd', kLayoutDrinkRows * kLayoutColumns) != nullptr;
}

void TLayout::TablePosition(char digit, int row, int column, int& x, int& y)
{
    x = kLayoutLeft + kLayoutColumnWidth * column;
    // Twice the row keeps the half row of a four-seat table in integers.
    const int doubledRow = digit == '4' ? 2 * row + 1 : digit == '6' ? 2 * row + 2 : 2 * row;
    // Multiplying before dividing keeps the precision: at row 3 a '2' gives 110 + 470 * 6 / 26 =
    // 218, a '4' gives 236 and a '6' gives 254.
    y = kLayoutTop + kLayoutHeight * doubledRow / (2 * kLayoutRows);
}

int TLayout::ColourOfCell(char cell)
{
    switch (cell) {
    case 'r': case 'R': return 0;
    case 'b': case 'B': return 1;
    case 'g': case 'G': return 2;
    case 'y': case 'Y': return 3;
    case 'p': case 'P': return 4;
    default: return kNoColour;
    }
}

int TLayout::ColourAt(int index) const
{
    // A six-seat table with its digit in row 12 asks for cells beyond 207; those chairs get no
    // colour instead of a read past the array.
    if (index < 0 || index >= kLayoutCells)
        return kNoColour;
    return ColourOfCell(mCells[index]);
}

std::vector<TTablePlacement> TLayout::TablePlacements(const std::function<bool(int, int)>& exists, bool firstNewOnly)
{
    std::vector<TTablePlacement> placements;
    // ScanTables calls exists without testing it, and calling an empty std::function throws, so
    // the wrapper answers false for a null one.
    ScanTables([&](int x, int y) { return exists && exists(x, y); },
               [&](const TTablePlacement& placement) { placements.push_back(placement); }, firstNewOnly);
    return placements;
}

void TLayout::ScanTables(const std::function<bool(int, int)>& exists,
                         const std::function<void(const TTablePlacement&)>& create, bool firstNewOnly)
{
    for (int row = kLayoutFirstTableRow; row < kLayoutRows; ++row) {
        for (int column = 0; column < kLayoutColumns; ++column) {
            const int cell = row * kLayoutColumns + column;
            const char digit = mCells[cell];
            if (digit != '2' && digit != '4' && digit != '6')
                continue;
            TTablePlacement placement;
            placement.seatCount = digit - '0';
            TablePosition(digit, row, column, placement.x, placement.y);
            // The erasing below also runs for a table that is already there; otherwise its lower
            // digits would be taken for further tables at other positions.
            if (!exists(placement.x, placement.y)) {
                // Chairs go down the left side and back up the right side.
                const int height = placement.seatCount / 2;
                for (int i = 0; i < height; ++i)
                    placement.colours.push_back(ColourAt(cell + i * kLayoutColumns - 1));
                for (int i = height - 1; i >= 0; --i)
                    placement.colours.push_back(ColourAt(cell + i * kLayoutColumns + 1));
                create(placement);
                if (firstNewOnly)
                    return;
            }
            // A tall table may be drawn as a column of equal digits: the ones below are the same table.
            if (digit == '4' && row < kLayoutRows - 1)
                mCells[cell + kLayoutColumns] = kLayoutEmptyCell;
            if (digit == '6' && row < kLayoutRows - 1)
                mCells[cell + kLayoutColumns] = kLayoutEmptyCell;
            if (digit == '6' && row < kLayoutRows - 2)
                mCells[cell + 2 * kLayoutColumns] = kLayoutEmptyCell;
        }
    }
}
