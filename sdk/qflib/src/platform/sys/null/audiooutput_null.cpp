// A silent output: a thread that takes the mix at the rate of sys::TimeMs and drops it.
#include <atomic>
#include <thread>
#include <vector>

#include "platform/sys/audiooutputs.h"
#include "sys/audiomixer.h"
#include "sys/backends.h"
#include "sys/clock.h"

namespace sys {
namespace {

// How often the silent output wakes, like a sound card asking for its next block.
constexpr uint32_t kNullPeriodMs = 10;
// Longest catch-up after a stall (a suspended process), so a stall never mixes minutes at once.
constexpr uint64_t kMaxCatchUpFrames = kMixRate / 4;

class TClockedNullOutput final : public TAudioOutput {
public:
    ~TClockedNullOutput() override { Stop(); }

    bool Start(std::shared_ptr<TAudioMixer> mixer) override
    {
        if (mThread.joinable())
            return true;
        mMixer = std::move(mixer);
        mQuit.store(false);
        mThread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override
    {
        mQuit.store(true);
        if (mThread.joinable())
            mThread.join();
    }

    const char* Name() const override { return "null"; }

private:
    void Run()
    {
        std::vector<int16_t> scratch(TAudioMixer::kBlockFrames * kMixChannels);
        uint32_t last = TimeMs();
        uint64_t owedMicroFrames = 0;  // frames × 1000 not yet mixed, so no time is lost to rounding
        while (!mQuit.load()) {
            SleepMs(kNullPeriodMs);
            const uint32_t now = TimeMs();
            owedMicroFrames += static_cast<uint64_t>(static_cast<uint32_t>(now - last)) * kMixRate;
            last = now;
            uint64_t frames = std::min<uint64_t>(owedMicroFrames / 1000, kMaxCatchUpFrames);
            owedMicroFrames = std::min<uint64_t>(owedMicroFrames - frames * 1000, kMaxCatchUpFrames * 1000);
            while (frames > 0) {
                const size_t block = static_cast<size_t>(std::min<uint64_t>(frames, TAudioMixer::kBlockFrames));
                mMixer->Mix(scratch.data(), block);
                frames -= block;
            }
        }
    }

    std::shared_ptr<TAudioMixer> mMixer;
    std::atomic<bool> mQuit{false};
    std::thread mThread;
};

} // namespace

std::unique_ptr<TAudioOutput> CreateClockedNullOutput()
{
    return std::make_unique<TClockedNullOutput>();
}

std::unique_ptr<TAudioDevice> CreateNullAudioDevice(bool clocked)
{
    auto mixer = std::make_shared<TAudioMixer>();
    std::unique_ptr<TAudioOutput> output;
    if (clocked) {
        output = CreateClockedNullOutput();
        output->Start(mixer);
    }
    return std::make_unique<TAudioDevice>(std::move(mixer), std::move(output));
}

std::unique_ptr<TAudioDevice> OpenAudioDevice()
{
    auto mixer = std::make_shared<TAudioMixer>();
    std::unique_ptr<TAudioOutput> output = UsesMemoryBackends() ? nullptr : CreateSdlOutput();
    std::string failure;
    if (output && !output->Start(mixer)) {
        failure = output->Failure();
        if (failure.empty()) failure = std::string("the ") + output->Name() + " output did not start";
        output.reset();
    }
    if (!output) {
        output = CreateClockedNullOutput();
        output->Start(mixer);
    }
    return std::make_unique<TAudioDevice>(std::move(mixer), std::move(output), std::move(failure));
}

} // namespace sys
