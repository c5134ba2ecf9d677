// The sound device: emulated sound buffers mixed into one 44100 Hz stereo 16-bit output.
// A buffer behaves as the engine's sound code expects of a hardware sound buffer: a fixed
// format and size, a play cursor that the mixer advances and a write cursor a little ahead
// of it, one-shot or looping play, stop that keeps the cursor, and a volume in hundredths
// of a decibel. The game thread writes the half of a buffer that is not playing; the mixer
// reads the rest. Nothing here takes a lock that the game can hold for long.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace sys {

// Result codes of the sound device; the error values keep the meanings the engine logs.
using AudioResult = int32_t;
constexpr AudioResult kAudioOk = 0;
constexpr AudioResult kAudioErrInvalidParam = static_cast<int32_t>(0x80070057u);
constexpr AudioResult kAudioErrOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr AudioResult kAudioErrBadFormat = static_cast<int32_t>(0x88780064u);
constexpr AudioResult kAudioErrNoDriver = static_cast<int32_t>(0x88780078u);
constexpr AudioResult kAudioErrInvalidCall = static_cast<int32_t>(0x88780032u);

// Name of a result code for the log ("DSERR_NODRIVER", ...).
const char* AudioResultName(AudioResult result);

// The mix: what every buffer is resampled and summed into.
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// Volume in hundredths of a decibel: 0 is full, kVolumeSilent and below are silent.
constexpr int32_t kVolumeFull = 0;
constexpr int32_t kVolumeSilent = -10000;

// Limits of a buffer, the range the engine's sound code was written for.
constexpr int kMinBufferRate = 100;
constexpr int kMaxBufferRate = 200000;
constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// Linear gain of a volume in hundredths of a decibel (0 for kVolumeSilent and below).
float VolumeToGain(int32_t hundredthsDb);

// PCM format of a buffer: 16-bit signed samples, 1 or 2 interleaved channels.
struct TWaveFormat {
    int rate = kMixRate;
    int channels = kMixChannels;
    int bits = 16;

    int BlockAlign() const { return channels * bits / 8; }
    int BytesPerSecond() const { return rate * BlockAlign(); }
};

class TAudioMixer;
struct TVoice;

// One sound buffer. Made by TAudioDevice::CreateBuffer; destroying it takes it out of the mix.
class TSoundBuffer {
public:
    TSoundBuffer(std::shared_ptr<TVoice> voice, std::shared_ptr<TAudioMixer> mixer);
    ~TSoundBuffer();
    TSoundBuffer(const TSoundBuffer&) = delete;
    TSoundBuffer& operator=(const TSoundBuffer&) = delete;

    // Gives the bytes from offset on as one or two pieces (two when the range wraps).
    AudioResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                     uint32_t* bytes2);
    // Ends a Lock; the written bytes are heard when the play cursor reaches them.
    AudioResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    // Byte offsets of the next sample to be played and of the first byte safe to write.
    AudioResult GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Starts playing from the play cursor: looping wraps at the end, otherwise it stops there.
    AudioResult Play(bool looping);
    // Stops playing; the play cursor stays where it is.
    AudioResult Stop();
    // Volume in hundredths of a decibel, kVolumeSilent..kVolumeFull.
    AudioResult SetVolume(int32_t hundredthsDb);
    int32_t GetVolume() const;
    bool IsPlaying() const;
    uint32_t Size() const;
    TWaveFormat Format() const;

private:
    std::shared_ptr<TVoice> mVoice;
    std::shared_ptr<TAudioMixer> mMixer;
};

// Where the mix goes: a sound card, or nowhere at the real rate.
class TAudioOutput {
public:
    virtual ~TAudioOutput() = default;
    // Starts pulling from the mixer; false when the output cannot run.
    virtual bool Start(std::shared_ptr<TAudioMixer> mixer) = 0;
    // Stops pulling; the mixer is not called after this returns.
    virtual void Stop() = 0;
    virtual const char* Name() const = 0;
    // Why the last Start failed, as the system put it; empty when it has not failed.
    virtual std::string Failure() const { return {}; }
};

// The device: a mixer and the output that drains it.
class TAudioDevice {
public:
    // openFailure: why the output asked for did not open and this one took its place (empty: none failed).
    TAudioDevice(std::shared_ptr<TAudioMixer> mixer, std::unique_ptr<TAudioOutput> output, std::string openFailure = {});
    ~TAudioDevice();
    TAudioDevice(const TAudioDevice&) = delete;
    TAudioDevice& operator=(const TAudioDevice&) = delete;

    // Makes a silent, stopped buffer of the format and size, cursor at 0.
    AudioResult CreateBuffer(const TWaveFormat& format, uint32_t bytes, std::unique_ptr<TSoundBuffer>& out);
    TAudioMixer& Mixer() { return *mMixer; }
    const char* OutputName() const;
    // Why the desktop's output did not open (the device then runs silent); empty when it did.
    const std::string& OpenFailure() const { return mOpenFailure; }

private:
    std::shared_ptr<TAudioMixer> mMixer;
    std::unique_ptr<TAudioOutput> mOutput;
    std::string mOpenFailure;
};

// The default device: the desktop's sound output, or, when none opens, a silent output that
// consumes the mix at the real rate so that cursors keep moving.
std::unique_ptr<TAudioDevice> OpenAudioDevice();

// A device without a sound card. Clocked: a thread consumes the mix at the rate of sys::TimeMs.
// Not clocked: nothing consumes it; the caller drives TAudioMixer::Mix (tests, benchmarks).
std::unique_ptr<TAudioDevice> CreateNullAudioDevice(bool clocked);

} // namespace sys
