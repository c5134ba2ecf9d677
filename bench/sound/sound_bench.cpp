// sound_bench: 32 streams playing for 10 s of audio through the manager and the mixer on a
// virtual clock; prints the time spent mixing, and mixing with the refills, as a fraction of
// the 10 s of real time they stand for (target: mixing under 1 % of one core).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sounddata.h"
#include "soundmanager.h"
#include "synth.h"
#include "sys/audio.h"
#include "sys/audiomixer.h"
#include "sys/clock.h"

namespace {

constexpr int kStreams = 32;
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kStepMs = 10;  // a sound card asks for about this much at a time
constexpr size_t kStepFrames = sys::kMixRate * kStepMs / 1000;

uint32_t gNow = 0;
uint32_t Now() { return gNow; }

using Clock = std::chrono::steady_clock;

std::shared_ptr<const std::string> MakeSound(int rate, int channels, double seconds, double freq)
{
    qfsynth::TDescription d;
    d.rate = rate;
    d.channels = channels;
    qfsynth::TVoiceSpec tone;
    tone.duration = seconds;
    tone.freq = freq;
    tone.amp = 0.05;
    d.voices.push_back(tone);
    auto bytes = std::make_shared<std::string>();
    qfsynth::EncodeVorbis(qfsynth::Render(d), rate, channels, 0.3f, *bytes);
    return bytes;
}

struct Result {
    double mixSeconds = 0;
    double totalSeconds = 0;
};

// Plays kStreams looping instances (a third of them resampled) and runs kSeconds of audio.
Result Run(bool streamed)
{
    TSoundManager manager([] { return sys::CreateNullAudioDevice(false); }, false);
    manager.Init();
    const struct { int rate; int channels; } formats[] = {{44100, 2}, {22050, 1}, {32000, 2}};
    std::vector<std::unique_ptr<TSoundData>> sounds;
    for (const auto& f : formats) {
        auto data = std::make_unique<TSoundData>();
        data->Load(MakeSound(f.rate, f.channels, 3.0, 220.0 * f.channels), streamed);
        sounds.push_back(std::move(data));
    }
    for (int i = 0; i < kStreams; ++i)
        sounds[static_cast<size_t>(i) % sounds.size()]->Play(&manager, true);

    std::vector<int16_t> block(kStepFrames * sys::kMixChannels);
    Result result;
    const auto start = Clock::now();
    for (uint32_t t = 0; t < kSeconds * 1000; t += kStepMs) {
        const auto mixStart = Clock::now();
        manager.GetDevice()->Mixer().Mix(block.data(), kStepFrames);
        result.mixSeconds += std::chrono::duration<double>(Clock::now() - mixStart).count();
        gNow += kStepMs;
        if (t % TSoundManager::kWorkerSleepMs == 0)
            manager.Tick(false);
    }
    result.totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& s : sounds)
        s->Stop(-1);
    return result;
}

} // namespace

int main()
{
    sys::SetClockSource(&Now);
    for (bool streamed : {false, true}) {
        const Result r = Run(streamed);
        std::printf("%d %s streams, %u s of audio: mixing %.3f %% of real time, with refills %.3f %%\n", kStreams,
                    streamed ? "streamed Ogg Vorbis" : "decoded", kSeconds, 100.0 * r.mixSeconds / kSeconds,
                    100.0 * r.totalSeconds / kSeconds);
    }
    sys::SetClockSource(nullptr);
    return 0;
}
