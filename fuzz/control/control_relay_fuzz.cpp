// Input: a run of 8-byte messages (two little-endian words each), as a game would send them.
#include "pagerelay.h"
#include "pagescriptcall.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

uint32_t Word(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvelctl::TPageRelay relay;
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const auto text = relay.OnGameText(Word(data + at), Word(data + at + 4));
        if (relay.Length() >= quorvelctl::kRelayBufferSize)
            __builtin_trap();
        if (!text)
            continue;
        if (text->size() >= quorvelctl::kRelayBufferSize || text->find('\0') != std::string::npos)
            __builtin_trap();
        // A call that runs holds exactly the two quotes around its argument and no escapes.
        if (quorvelctl::IsPageScriptCall(*text)
            && (std::count(text->begin(), text->end(), '"') != 2 || text->find('\\') != std::string::npos))
            __builtin_trap();
    }
    return 0;
}
