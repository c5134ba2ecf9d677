// Helpers of the control's tests: scratch folders, stand-in games, a page and a bag.
#pragma once

#include "comlayer.h"
#include "pagesite.h"
#include "propertybag.h"
#include "hostrecord.h"
#include "quorvelcontrol.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ctltest {

namespace fs = std::filesystem;

// A scratch folder laid out like an installed control: <root>/quorvelctl/quorvel is the game.
class TGameFolder {
public:
    TGameFolder();
    ~TGameFolder();
    fs::path Root() const { return mRoot; }
    fs::path GameFolder() const { return mRoot / "quorvelctl"; }
    fs::path GameProgram() const { return GameFolder() / "quorvel"; }
    // The game is a shell script with this body.
    void UseScript(const std::string& body) const;
    // The game is the channel-speaking test game.
    void UseTestGame() const;
private:
    fs::path mRoot;
};

std::string ReadText(const fs::path& path);
std::vector<std::string> ReadLines(const fs::path& path);

// One record as the game's side reads it: message, first and second parameter.
using TRecord = hostwire::TRecord;
std::vector<TRecord> ReadRecords(const fs::path& path);

// A page that notes every script it is asked to run.
struct TTestPage {
    TTestPage();
    TTestPage(const TTestPage&) = delete; // the site's runner points here
    std::vector<std::string> mScripts;
    com::TComPtr<pagehost::TPageSite> mSite;
};

using TControlPtr = com::TComPtr<quorvelctl::CQuillfenQuorvelControl>;
// A control that starts the game of `folder`.
TControlPtr MakeControl(const TGameFolder& folder, int stopTimeoutMs = quorvelctl::kStopGameTimeoutMs);
// Runs the control's messages until `done` holds; false after `limitMs` (a deadline against
// hanging, far above what the waits need).
bool PumpUntil(quorvelctl::CQuillfenQuorvelControl& control, const std::function<bool()>& done,
               int limitMs = 20000);

} // namespace ctltest
