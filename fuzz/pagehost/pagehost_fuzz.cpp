// Input: the page's Name=Value parameters, one a line, up to an empty line; the rest is what
// the page types, run as method lines in pieces of a size the first byte gives. The control
// (without a window or a game) reads the parameters, and the game's arguments built from them
// keep their form: the window first, an address only when it is one, no empty argument.
#include "gamecommandline.h"
#include "pagelines.h"
#include "propertybag.h"
#include "quorvelctl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kParamNames[] = {u"DownloadUrl", u"Orvex", u"AnonymousScores", u"HideLogos", u"GameData"};

// The parameter as the bag holds it, or empty.
std::u16string Param(const pagehost::TPageBag& bag, const char16_t* name)
{
    const std::u16string* value = bag.Find(name);
    return value ? *value : std::u16string();
}

void CheckArguments(const pagehost::TPageBag& bag)
{
    quorvelctl::TControlParams params;
    params.mDownloadUrl = Param(bag, kParamNames[0]);
    params.mOrvex = Param(bag, kParamNames[1]);
    params.mAnonymousScores = Param(bag, kParamNames[2]);
    params.mHideLogos = Param(bag, kParamNames[3]);
    params.mGameData = Param(bag, kParamNames[4]);
    // One argument for the window, the address, the game data, -orvex and -kintra each, two for
    // each option with a value; the address only when it is one.
    const auto present = [](const std::u16string& param) { return quorvelctl::NarrowParam(param).empty() ? 0u : 1u; };
    const std::string url = quorvelctl::NarrowParam(params.mDownloadUrl);
    const size_t expected = 1 + (quorvelctl::IsWebAddress(url) ? 1 : 0) + 2 * present(params.mAnonymousScores) +
                            2 * present(params.mHideLogos) + present(params.mGameData) + present(params.mOrvex);
    for (bool second : {false, true}) {
        const std::vector<std::string> args = quorvelctl::BuildGameArguments(params, 0x1c00007, second);
        if (args.size() != expected + (second ? 1 : 0) || args[0] != "-wnd=1c00007")
            __builtin_trap();
        for (const std::string& arg : args) {
            if (arg.empty())
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    auto bag = com::TComPtr<pagehost::TPageBag>::Attach(new pagehost::TPageBag());
    size_t at = 0;
    while (at < input.size()) {
        const size_t end = input.find('\n', at);
        const std::string line = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? input.size() : end + 1;
        if (line.empty())
            break;
        const bool taken = bag->AddAssignment(line);
        if (taken != (line.find('=') != std::string::npos && line[0] != '='))
            __builtin_trap();
    }

    com::TComPtr<com::IClassFactory> factory;
    com::TComPtr<com::IDispatch> control;
    if (!com::Succeeded(DllGetClassObject(quorvelctl::CLSID_QuillfenQuorvelControl, com::IID_IClassFactory,
                                          factory.ReceiveVoid())) ||
        !com::Succeeded(factory->CreateInstance(nullptr, com::IID_IDispatch, control.ReceiveVoid())))
        __builtin_trap();
    const auto persist = control.As<com::IPersistPropertyBag>(com::IID_IPersistPropertyBag);
    if (!persist || !com::Succeeded(persist->Load(bag.Get(), nullptr)))
        __builtin_trap();
    CheckArguments(*bag.Get());

    pagehost::TInputLines lines;
    for (; at < input.size(); at += piece) {
        lines.mPending.append(input, at, piece);
        pagehost::RunLines(control.Get(), lines);
        if (lines.mPending.size() > pagehost::kMaxLineLength || lines.mPending.find('\n') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
