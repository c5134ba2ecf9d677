// Arbitrary deciphered text as global.xml: every reader takes it, and the score keeper scores
// with what was read (long chains of each action, chair bonuses, tips) without overflowing.
#include "data/globalsettings.h"
#include "debug.h"
#include "fuzzinput.h"
#include "sim/scorekeeper.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kChain = 40;  // equal actions in a row, so the chain multiplier grows

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool logged = (StartLog((FuzzFolder() + "log").c_str()), true);
    (void)logged;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TXmlNode document;
    document.ParseString(text.c_str());

    (void)ReadWaiterSpeed(document);
    (void)ReadLevelTimings(document, kInitialClosingSeconds, true);
    (void)ReadLevelTimings(document, kInitialClosingSeconds, false);

    TScoreKeeper keeper(document);
    keeper.StartLevel();
    for (int kind = kActionNone; kind < kActionKindCount; ++kind) {
        for (int i = 0; i < kChain; ++i)
            keeper.AwardAction(kind, 10.0f, 10.0f);
    }
    for (int streak = 0; streak < kChain; ++streak)
        keeper.AwardChairBonus(streak, streak % 4, 10.0f, 10.0f);
    if (keeper.GetScore() < keeper.GetLevelStartScore())
        __builtin_trap();
    keeper.ClearPopups();
    return 0;
}
