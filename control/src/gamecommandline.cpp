/*
 * Turns the page's parameters into the game's argument list. BuildGameArguments first narrows each
 * parameter to bytes, then adds an option for those that are present; the address must also pass
 * IsWebAddress. Checking after narrowing matters, since a unit such as 0x0120 becomes a blank only
 * then.
 */
#include "gamecommandline.h"

#include <cstdio>

namespace quorvelctl {
namespace {

// The prefix must be in lower case, as only the text's ASCII letters are lowered.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::string NarrowParam(const std::u16string& param)
{
    // A parameter of exactly kMaxParamUnits units is already dropped whole, not shortened.
    if (param.size() >= kMaxParamUnits)
        return {};
    std::string narrow;
    narrow.reserve(param.size());
    for (char16_t unit : param)
        narrow += static_cast<char>(unit & 0xFF);
    return narrow;
}

bool IsWebAddress(const std::string& address)
{
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://"))
        return false;
    // The unsigned type keeps bytes from 0x80 up out of the control range, so they pass.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

std::vector<std::string> BuildGameArguments(const TControlParams& params, com::WindowHandle window,
                                            bool secondPortal)
{
    const std::string url = NarrowParam(params.mDownloadUrl);
    const std::string orvex = NarrowParam(params.mOrvex);
    const std::string anon = NarrowParam(params.mAnonymousScores);
    const std::string hideLogos = NarrowParam(params.mHideLogos);
    const std::string gameData = NarrowParam(params.mGameData);

    char wnd[32];
    // The id is written in hex without a prefix: 26 gives "-wnd=1a", and no window gives "-wnd=0".
    std::snprintf(wnd, sizeof wnd, "-wnd=%llx", static_cast<unsigned long long>(window));
    std::vector<std::string> args{wnd};
    // An address that fails the check is left out silently, and the other arguments still go.
    if (IsWebAddress(url))
        args.push_back("-url=" + url);
    // Option and value are two separate arguments, so blanks in the value need no quoting.
    if (!anon.empty()) {
        args.push_back("-anon");
        args.push_back(anon);
    }
    if (!hideLogos.empty()) {
        args.push_back("-hidelogo");
        args.push_back(hideLogos);
    }
    if (!gameData.empty())
        args.push_back(gameData);
    // Without -orvex the game's page link stays off; the browser's path is never passed.
    if (!orvex.empty())
        args.push_back("-orvex");
    if (secondPortal)
        args.push_back("-kintra");
    return args;
}

} // namespace quorvelctl
