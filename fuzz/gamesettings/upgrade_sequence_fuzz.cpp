// Arbitrary bytes as a restaurant's upgrades.xml (its pictures missing): one registration point
// per frame of the frame list, every state drawable.
#include "debug.h"
#include "fuzzinput.h"
#include "sim/upgradesequence.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        StartLog((FuzzFolder() + "log").c_str());
        std::filesystem::create_directories(FuzzFolder() + "restaurant");
        return FuzzFolder() + "restaurant/";
    }();
    WriteFuzzFile(std::string("restaurant/") + kUpgradesFile, data, size);
    TUpgradeSequence look;
    look.Load(TString(folder.c_str()));
    if (look.GetFrameCount() < 0)
        __builtin_trap();
    for (int i = 0; i < look.GetFrameCount(); ++i) {
        (void)look.GetFrameRegX(i);
        (void)look.GetFrameRegY(i);
        if (look.HasFrameImage(i))
            __builtin_trap();
    }
    for (int state = -1; state <= look.GetFrameCount() + 1; ++state) {
        look.SetState(state);
        look.Draw();
    }
    return 0;
}
