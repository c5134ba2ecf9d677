// The desktop's sound output: SDL's audio subsystem only (it reaches PipeWire, PulseAudio or ALSA).
#include "platform/sys/audiooutputs.h"
#include "sys/audiomixer.h"

#if __has_include(<SDL2/SDL.h>)
#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
#define QF_HAVE_SDL_AUDIO 1
#endif

namespace sys {

#ifdef QF_HAVE_SDL_AUDIO
namespace {

// Frames the card asks for at a time: about 23 ms, short enough for effects to feel immediate.
constexpr Uint16 kSdlBlockFrames = 1024;

class TSdlOutput final : public TAudioOutput {
public:
    ~TSdlOutput() override { Stop(); }

    bool Start(std::shared_ptr<TAudioMixer> mixer) override
    {
        if (mDevice != 0)
            return true;
        // Starting audio starts SDL's event subsystem, whose handlers would turn SIGINT and
        // SIGTERM into events nobody reads: the program must stay killable as usual.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            mFailure = SDL_GetError();
            return false;
        }
        mMixer = std::move(mixer);
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = kMixChannels;
        want.samples = kSdlBlockFrames;
        want.callback = &TSdlOutput::Callback;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the card wants.
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (mDevice == 0) {
            mFailure = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mFailure.clear();
        SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }

    void Stop() override
    {
        if (mDevice == 0)
            return;
        SDL_CloseAudioDevice(mDevice);  // waits for a running callback
        mDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "sdl"; }
    std::string Failure() const override { return mFailure; }

private:
    static void Callback(void* user, Uint8* stream, int len)
    {
        auto* self = static_cast<TSdlOutput*>(user);
        const size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * kMixChannels);
        self->mMixer->Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    std::shared_ptr<TAudioMixer> mMixer;
    SDL_AudioDeviceID mDevice = 0;
    std::string mFailure;
};

} // namespace

std::unique_ptr<TAudioOutput> CreateSdlOutput()
{
    return std::make_unique<TSdlOutput>();
}
#else
std::unique_ptr<TAudioOutput> CreateSdlOutput()
{
    return nullptr;
}
#endif

} // namespace sys
