// The page calls the game may ask the page to run.
#pragma once

#include <string>

namespace quorvelctl {

// True only for one of the game's seven page calls with a well-formed argument:
// ScoreSubmit, ScoreBroadcast, GameBreak, GameReady, SessionReady, CustomEvent, GameEnd.
bool IsPageScriptCall(const std::string& text);

} // namespace quorvelctl
