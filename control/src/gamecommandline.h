// The game's command line, built from the control's parameters.
#pragma once

#include "comlayer.h"

#include <string>
#include <vector>

namespace quorvelctl {

// Parameters longer than this (in 16-bit units) are treated as missing.
constexpr std::size_t kMaxParamUnits = 1048576;

// The page's parameters, as the property bag gave them.
struct TControlParams {
    std::u16string mDownloadUrl;
    std::u16string mOrvex;
    std::u16string mAnonymousScores;
    std::u16string mHideLogos;
    std::u16string mGameData;
};

// Keeps the low byte of every unit; an over-long parameter becomes empty.
std::string NarrowParam(const std::u16string& param);

// True for an http or https address without blanks or control characters.
bool IsWebAddress(const std::string& address);

// The game's arguments after its program name, each parameter one argument of its own.
std::vector<std::string> BuildGameArguments(const TControlParams& params, com::WindowHandle window,
                                            bool secondPortal);

} // namespace quorvelctl
