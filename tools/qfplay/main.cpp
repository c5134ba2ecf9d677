// qfplay SOUND.ogg [--stream] [--loop SECONDS] : plays a sound through the engine's sound
// manager on the desktop's output (silently when there is none), until it has played out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound.h"
#include "sounddata.h"
#include "soundmanager.h"
#include "sys/audio.h"
#include "sys/clock.h"

namespace {

// Milliseconds between two looks at the playing instances, so a looped sound can run up to about
// one poll longer than asked.
constexpr uint32_t kPollMs = 20;
constexpr double kMaxSeconds = 600.0;

int Usage()
{
    std::fprintf(stderr, "usage: qfplay SOUND.ogg [--stream] [--loop SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    bool streamed = false;
    double loopSeconds = 0.0;
    // A "--loop" given last, without a number after it, fails the second test and ends in the
    // usage message.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stream") == 0) {
            streamed = true;
        } else if (std::strcmp(argv[i], "--loop") == 0 && i + 1 < argc) {
            loopSeconds = std::strtod(argv[++i], nullptr);
            // Written as a negated range so that NaN is refused too. Text that is no number comes
            // back from strtod as 0 and is refused the same way.
            if (!(loopSeconds > 0.0 && loopSeconds <= kMaxSeconds))
                return Usage();
        } else {
            return Usage();
        }
    }
    // Declared before the sound, so it is destroyed after it; the context below holds its address.
    TSoundManager manager;
    if (!manager.Init()) {
        std::fprintf(stderr, "qfplay: no sound device\n");
        return 1;
    }
    TSound::TContext context = TSound::DefaultContext();
    context.manager = &manager;
    // The name is handed back unchanged, so the command-line path is taken literally.
    context.findFile = [](const TString& name) { return name; };
    auto sound = TSound::Get(argv[1], !streamed, 0, context);
    if (!sound) {
        std::fprintf(stderr, "qfplay: cannot load %s\n", argv[1]);
        return 1;
    }
    std::printf("qfplay: %s, %d Hz, %d channels, %.2f s, %s, output %s\n", argv[1], sound->GetData()->mRate,
                sound->GetData()->mChannels, sound->GetData()->mDuration, streamed ? "streamed" : "decoded",
                manager.GetDevice()->OutputName());
    // Play learns only whether to loop; the length of the loop is kept by the wait below.
    if (sound->Play(loopSeconds > 0.0) < 0) {
        std::fprintf(stderr, "qfplay: cannot play %s\n", argv[1]);
        return 1;
    }
    const uint32_t start = sys::TimeMs();
    while (!sound->GetData()->mInstances.empty()) {
        sys::SleepMs(kPollMs);
        manager.ReleaseParked();
        // With "--loop 2.5" this holds from 2500 ms on. Stop is then repeated on each poll until
        // the instance list is empty, which is what ends the program.
        if (loopSeconds > 0.0 && sys::TimeMs() - start >= loopSeconds * 1000.0)
            sound->Stop(-1);
    }
    return 0;
}
