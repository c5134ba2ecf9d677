/*
 * Cuts buffered page input into lines and runs them as calls by name on the control. RunLines
 * takes whole lines from the shared TInputLines and hands them to CallMethod, leaving an
 * unfinished tail for the next round. A tail that grows too long is dropped, and the skip flag
 * remembers this until its line end arrives.
 */
#include "pagelines.h"
#include "utf.h"

#include <cstdio>

namespace pagehost {

void CallMethod(com::IDispatch* control, const std::string& line)
{
    const std::size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::u16string wideName = Utf8ToUtf16(name);
    int32_t dispId = 0;
    if (!com::Succeeded(control->GetIDsOfNames(wideName.c_str(), &dispId))) {
        std::fprintf(stderr, "pagehost: no method %s\n", name.c_str());
        return;
    }
    com::TVariant arg;
    uint32_t argCount = 0;
    if (blank != std::string::npos) {
        // "GameContinue " with its blank passes one empty text, while "GameStart" passes no
        // argument.
        arg = com::TVariant{com::TVariant::kText, Utf8ToUtf16(line.substr(blank + 1))};
        argCount = 1;
    }
    com::TVariant result;
    control->Invoke(dispId, &arg, argCount, &result);
}

void RunLines(com::IDispatch* control, TInputLines& input)
{
    std::string& pending = input.mPending;
    std::size_t start = 0;
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
        std::string line = pending.substr(start, end - start);
        start = end + 1;
        // This piece is the end of an over-long line, so it is dropped and the next line runs
        // again.
        if (input.mSkipping) {
            input.mSkipping = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            CallMethod(control, line);
    }
    // After "A\nB\nC" start is 4, so just "C" stays pending.
    pending.erase(0, start);
    if (pending.size() > kMaxLineLength) {
        pending.clear();
        input.mSkipping = true;
    }
}

} // namespace pagehost
