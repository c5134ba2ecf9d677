// The game's data readers on arbitrary deciphered text: layouts, customer types, power-ups, career
// and endless levels driven for a while, and path searches over blocks taken from the input.
#include "data/customerconfig.h"
#include "sim/layout.h"
#include "sim/level.h"
#include "sim/pathgrid.h"
#include "sim/powerups.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 300;
constexpr size_t kMaxRects = 8;

// True for a placement's layout point.
bool Among(const std::vector<TTablePlacement>& tables, int x, int y)
{
    // Both coordinates must match exactly; an empty list matches nothing.
    for (const TTablePlacement& table : tables) {
        if (table.x == x && table.y == y)
            return true;
    }
    return false;
}

struct TFuzzQueue : TGroupQueue {
    void AddGroup(const TGroupArrival& arrival) override { count += arrival.count; }
    void SetTimeMultiplier(float) override {}
    int count = 0;
};

struct TFuzzTarget : TPowerupTarget {
    void SetWaitressSpeed(float) override {}
    void ApplyStereo(float) override {}
    void ApplyMaitred(float) override {}
    void ApplyOven(float) override {}
    void EnableDrinkStation(float, int) override {}
    void EnablePodium(float, float, float, int) override {}
    void AddUpgradeTable() override {}
};

// Gives the same text to both of the level's text arguments, runs it for a while, then moves on,
// restarts and runs one more step. Begin comes before Update each time, also after Restart.
void DriveLevel(int mode, const char* text)
{
    TLevel level(mode, text, text);
    level.Load(0, 0);
    level.Begin();
    TFuzzQueue queue;
    std::vector<TTablePlacement> tables = level.LayoutTables();
    // 300 steps of 0.5 advance the level by 150 in all.
    for (int tick = 0; tick < kTicks; ++tick)
        level.Update(0.5f, queue);
    // The call runs once, before the loop body, so its lookup sees only the tables from the
    // layout, not those being added.
    for (const TTablePlacement& added : level.NextUpgradeTables([&](int x, int y) { return Among(tables, x, y); }))
        tables.push_back(added);
    level.NextLevel();
    level.NextSubLevel();
    level.Restart();
    level.Begin();
    level.Update(0.5f, queue);
    (void)level.GetIntroText();
    (void)level.GetDoodle();
    (void)level.GetResultText(true);
    (void)level.GetLevelTitleText();
}

// Copies the bytes because the offset may not be aligned for a float. Fewer than four bytes left
// gives 0; otherwise any bit pattern can come out, NaN and infinity included.
float FloatAt(const uint8_t* data, size_t size, size_t at)
{
    float value = 0.0f;
    if (at + sizeof(value) <= size)
        std::memcpy(&value, data + at, sizeof(value));
    return value;
}

void DrivePathGrid(const uint8_t* data, size_t size)
{
    TPathGrid grid;
    std::vector<TRect> rects;
    // Bytes 0 to 15 are the four path coordinates, so rectangles start at 16. Each takes an 8-byte
    // step but uses only its first four bytes, and a short tail is dropped.
    for (size_t at = 16; at + 8 <= size && rects.size() < kMaxRects; at += 8) {
        // Bytes 50, 40, 30, 20 give left 100, top 20, right 130 and bottom 40. Sizes are unsigned
        // bytes, so right and bottom never fall below left and top, though a rectangle may be
        // empty.
        const int left = data[at] * 4 - 100;
        const int top = data[at + 1] * 3 - 100;
        rects.push_back({left, top, left + data[at + 2], top + data[at + 3]});
    }
    grid.BlockRects(rects, kTableBlockMargin);
    // The blocks go in before the search so that it runs against them.
    grid.FindPath(FloatAt(data, size, 0), FloatAt(data, size, 4), FloatAt(data, size, 8), FloatAt(data, size, 12));
    // Following starts from the same point the search was given.
    float x = FloatAt(data, size, 0);
    float y = FloatAt(data, size, 4);
    // The tick limit ends the loop even when Follow never reports true.
    for (int tick = 0; tick < kTicks && !grid.Follow(x, y, 0.016f, 300.0f); ++tick) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy adds the terminating zero the text readers need. They see the input up to its first
    // zero byte, while the path search gets all the raw bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);

    TLayout layout;
    layout.LoadText(text.c_str());
    // The first result serves as the lookup for the second call, so every point the layout just
    // gave counts as present there.
    const std::vector<TTablePlacement> tables = layout.TablePlacements();
    (void)layout.TablePlacements([&](int x, int y) { return Among(tables, x, y); }, true);

    TCustomerConfig customers(text.c_str());
    (void)customers.GetGroupType("regular");

    TPowerups powerups(text.c_str());
    TFuzzTarget target;
    // Walks a copy, so the loop stays valid whatever Apply does to the original list.
    for (TPowerup& powerup : std::vector<TPowerup>(powerups.GetPowerups()))
        powerups.Apply(powerup.name, target);
    (void)powerups.AnyLeft();

    // Each mode builds its own level from the text, so no state carries over from career to
    // endless.
    DriveLevel(kLevelModeCareer, text.c_str());
    DriveLevel(kLevelModeEndless, text.c_str());
    DrivePathGrid(data, size);
    return 0;
}
