/*
 * Hands out sound buffers and turns calls on them into state that the mixer reads. CreateBuffer
 * makes a voice, registers it with the mixer and wraps it in a TSoundBuffer, whose destructor
 * takes it out again. Play, Stop and SetVolume store atomics that the mixer picks up at a later
 * block, while the mixer moves the position that GetCurrentPosition reports. New samples are
 * written between Lock and Unlock.
 */
#include "sys/audio.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/sys/audiovoice.h"
#include "sys/audiomixer.h"

namespace sys {
namespace {

// Milliseconds that the write cursor runs ahead of the play cursor: the part of the buffer
// that the output may already have taken, so writing there would come too late.
constexpr int kWriteLeadMs = 10;

// Hundredths of a decibel for a factor of ten in amplitude (20 dB).
constexpr float kHundredthsPerDecade = 2000.0f;

// The mixer handles 16-bit samples in one or two channels, so other formats must stop here. TVoice
// also divides by the block size without a check.
bool IsValidFormat(const TWaveFormat& format)
{
    return format.bits == 16 && (format.channels == 1 || format.channels == 2) &&
           format.rate >= kMinBufferRate && format.rate <= kMaxBufferRate;
}

} // namespace

const char* AudioResultName(AudioResult result)
{
    switch (result) {
    case kAudioOk: return "DS_OK";
    case kAudioErrInvalidParam: return "DSERR_INVALIDPARAM";
    case kAudioErrOutOfMemory: return "DSERR_OUTOFMEMORY";
    case kAudioErrBadFormat: return "DSERR_BADFORMAT";
    case kAudioErrNoDriver: return "DSERR_NODRIVER";
    case kAudioErrInvalidCall: return "DSERR_INVALIDCALL";
    default: return "Unknown sound error";
    }
}

// -2000 gives 0.1 and -600 about 0.5. The silent end returns exactly 0, which lets the mixer move
// the position without reading samples.
float VolumeToGain(int32_t hundredthsDb)
{
    if (hundredthsDb <= kVolumeSilent)
        return 0.0f;
    if (hundredthsDb >= kVolumeFull)
        return 1.0f;
    return std::pow(10.0f, static_cast<float>(hundredthsDb) / kHundredthsPerDecade);
}

// step has 32 fraction bits: a buffer at half of kMixRate gets 2^31, half a frame per mixed frame.
// With 4-byte frames, 10 bytes hold 2 whole frames and the last 2 bytes go unplayed. Samples start
// zeroed, so unwritten parts are silent.
TVoice::TVoice(const TWaveFormat& format_, uint32_t bytes_)
    : format(format_),
      bytes(bytes_),
      frames(bytes_ / static_cast<uint32_t>(format_.BlockAlign())),
      step((static_cast<uint64_t>(format_.rate) << 32) / kMixRate),
      samples(new int16_t[(bytes_ + 1) / 2]())
{
}

TSoundBuffer::TSoundBuffer(std::shared_ptr<TVoice> voice, std::shared_ptr<TAudioMixer> mixer)
    : mVoice(std::move(voice)), mMixer(std::move(mixer))
{
}

TSoundBuffer::~TSoundBuffer()
{
    // Waits for a running Mix, which holds the same lock, so the mixer has let go of the voice
    // afterwards.
    mMixer->Remove(mVoice.get());
}

// Takes no mutex and points straight into the samples, so the caller must choose the region by the
// cursors. In a 1000-byte buffer, 400 bytes from offset 800 give 200 bytes there and 200 at the
// start.
AudioResult TSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                               uint32_t* bytes2)
{
    if (!part1 || !bytes1 || offset >= mVoice->bytes || bytes == 0 || bytes > mVoice->bytes)
        return kAudioErrInvalidParam;
    const uint32_t first = std::min(bytes, mVoice->bytes - offset);
    *part1 = mVoice->Bytes() + offset;
    *bytes1 = first;
    const uint32_t rest = bytes - first;
    if (rest > 0 && (!part2 || !bytes2))
        return kAudioErrInvalidParam;
    if (part2)
        *part2 = rest > 0 ? mVoice->Bytes() : nullptr;
    if (bytes2)
        *bytes2 = rest;
    return kAudioOk;
}

AudioResult TSoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    uint8_t* begin = mVoice->Bytes();
    const auto inside = [&](void* part, uint32_t bytes) {
        if (!part)
            return bytes == 0;
        const auto* at = static_cast<uint8_t*>(part);
        // The size test must precede the subtraction, which could otherwise wrap around.
        return at >= begin && bytes <= mVoice->bytes && static_cast<uint32_t>(at - begin) <= mVoice->bytes - bytes;
    };
    if (!inside(part1, bytes1) || !inside(part2, bytes2))
        return kAudioErrInvalidParam;
    // Publishes the written samples to the mixer thread.
    std::atomic_thread_fence(std::memory_order_release);
    return kAudioOk;
}

// Reports byte offsets. At 22050 Hz the lead is 220 frames, so with 4-byte frames play frame 1000
// gives 4000 and 4880. A stopped buffer reports equal cursors, by which TSoundStream::Update sees
// that a single pass has ended.
AudioResult TSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const
{
    const TVoice& voice = *mVoice;
    const uint32_t block = static_cast<uint32_t>(voice.format.BlockAlign());
    const uint32_t playFrame = voice.PlayFrame();
    uint32_t writeFrame = playFrame;
    if (voice.state.load(std::memory_order_acquire) != kVoiceStopped && voice.frames > 0) {
        const uint32_t lead = std::max<uint32_t>(1, static_cast<uint32_t>(voice.format.rate) * kWriteLeadMs / 1000);
        writeFrame = static_cast<uint32_t>((static_cast<uint64_t>(playFrame) + lead) % voice.frames);
    }
    if (play)
        *play = playFrame * block;
    if (write)
        *write = writeFrame * block;
    return kAudioOk;
}

// Continues where Stop left off; after a finished single pass the mixer has put the position back
// to 0.
AudioResult TSoundBuffer::Play(bool looping)
{
    mVoice->state.store(looping ? kVoiceLooping : kVoicePlayingOnce, std::memory_order_release);
    return kAudioOk;
}

AudioResult TSoundBuffer::Stop()
{
    mVoice->state.store(kVoiceStopped, std::memory_order_release);
    return kAudioOk;
}

AudioResult TSoundBuffer::SetVolume(int32_t hundredthsDb)
{
    if (hundredthsDb < kVolumeSilent || hundredthsDb > kVolumeFull)
        return kAudioErrInvalidParam;
    mVoice->volume.store(hundredthsDb, std::memory_order_release);
    return kAudioOk;
}

int32_t TSoundBuffer::GetVolume() const
{
    return mVoice->volume.load(std::memory_order_acquire);
}

bool TSoundBuffer::IsPlaying() const
{
    return mVoice->state.load(std::memory_order_acquire) != kVoiceStopped;
}

uint32_t TSoundBuffer::Size() const
{
    return mVoice->bytes;
}

TWaveFormat TSoundBuffer::Format() const
{
    return mVoice->format;
}

TAudioDevice::TAudioDevice(std::shared_ptr<TAudioMixer> mixer, std::unique_ptr<TAudioOutput> output,
                           std::string openFailure)
    : mMixer(std::move(mixer)), mOutput(std::move(output)), mOpenFailure(std::move(openFailure))
{
}

TAudioDevice::~TAudioDevice()
{
    if (mOutput)
        mOutput->Stop();
}

AudioResult TAudioDevice::CreateBuffer(const TWaveFormat& format, uint32_t bytes, std::unique_ptr<TSoundBuffer>& out)
{
    // Drops any previous buffer first, so out is empty after a failure.
    out.reset();
    if (!IsValidFormat(format))
        return kAudioErrBadFormat;
    if (bytes < kMinBufferBytes || bytes > kMaxBufferBytes || bytes < static_cast<uint32_t>(format.BlockAlign()))
        return kAudioErrInvalidParam;
    std::shared_ptr<TVoice> voice;
    try {
        voice = std::make_shared<TVoice>(format, bytes);
    } catch (const std::bad_alloc&) {
        return kAudioErrOutOfMemory;
    }
    // The voice starts out stopped, so the mixer passes over it until Play.
    mMixer->Add(voice);
    out = std::make_unique<TSoundBuffer>(std::move(voice), mMixer);
    return kAudioOk;
}

const char* TAudioDevice::OutputName() const
{
    return mOutput ? mOutput->Name() : "none";
}

} // namespace sys
