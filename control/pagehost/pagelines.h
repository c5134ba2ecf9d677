// The page's commands: lines of text ("GameStart", "GameContinue <xml>", ...) turned into calls
// of the control's methods.
#pragma once

#include "comlayer.h"

#include <string>

namespace pagehost {

// Longest input line taken as a command; longer lines are dropped.
constexpr std::size_t kMaxLineLength = 65536;

// Input not yet run: the start of an unfinished line, or the rest of an over-long one.
struct TInputLines {
    std::string mPending;
    bool mSkipping = false; // inside an over-long line, dropped up to its end
};

// Calls the method named at the start of `line`, with the rest of the line as its text.
void CallMethod(com::IDispatch* control, const std::string& line);

// Takes the complete lines out of the pending input and runs them.
void RunLines(com::IDispatch* control, TInputLines& input);

} // namespace pagehost
