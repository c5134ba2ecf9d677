// Sound loading from arbitrary bytes must fail cleanly or give playable data.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "debug.h"
#include "sounddata.h"

namespace {

constexpr uint32_t kReadBytes = 8192;
constexpr int kMaxReads = 256;  // bounds the work per input; a looping source never ends

void Drain(TSoundData& data, bool loop)
{
    TSoundSource* source = data.MakeSource();
    if (!source)
        return;
    std::vector<uint8_t> buffer(kReadBytes);
    for (int i = 0; i < kMaxReads; ++i) {
        uint32_t got = 0;
        const bool more = source->Read(kReadBytes, buffer.data(), &got, loop);
        if (got > kReadBytes)
            __builtin_trap();
        if (!more)
            break;
    }
    source->Destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Failed loads log a line each: into a file that soon stops taking lines, not the terminal.
    static const bool logging = [] {
        StartLog((std::filesystem::temp_directory_path() / "qf_sound_fuzz").string().c_str());
        return true;
    }();
    (void)logging;
    auto input = std::make_shared<const std::string>(reinterpret_cast<const char*>(bytes), size);
    {
        TSoundData decoded;
        if (decoded.Load(input, false)) {
            if (decoded.mPcm.size() % (2 * static_cast<size_t>(decoded.mChannels)) != 0)
                __builtin_trap();
            Drain(decoded, true);
        }
    }
    TSoundData streamed;
    if (streamed.Load(input, true)) {
        Drain(streamed, false);
        Drain(streamed, true);
    }
    return 0;
}
