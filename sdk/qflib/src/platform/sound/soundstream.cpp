/*
 * Feeds a sound source into a sound buffer piece by piece, refilling it by halves as playback
 * moves on. Create must succeed before anything can be heard: it sizes the buffer and fills the
 * first half through a forced Update. After Play, repeated Update calls follow the buffer's
 * cursors, load the half that falls due and return false once the sound is over. The control
 * methods take the manager's mutex, which must be recursive because they nest: ManagerPause goes
 * through Pause, Play and SetVolume.
 */
#include "soundstream.h"

#include <algorithm>
#include <cstring>

#include "debug.h"
#include "platform/sound/soundlog.h"
#include "soundmanager.h"
#include "sys/audio.h"

namespace {

// Hundredths of a decibel between full volume and volume 0+: volume 0.5 is -25 dB.
constexpr float kVolumeRange = 5000.0f;

} // namespace

// mDSB stays empty until Create succeeds, so the methods test it before use.
struct TSoundStreamData {
    std::unique_ptr<sys::TSoundBuffer> mDSB;
};

// A null manager is accepted here and makes Create return false; the methods that lock need a real
// one.
TSoundStream::TSoundStream(TSoundManager* manager, TSoundSource* source, bool loop, int group,
                           TSoundStreamListener* listener)
    : mManager(manager), mSource(source), mListener(listener), mData(new TSoundStreamData), mGroup(group), mLoop(loop)
{
    if (mManager)
        mManager->AddStream(this);
}

// The source is given back through Destroy, not delete. Update does the same when the sound runs
// out and nulls mSource, so it is not destroyed twice.
TSoundStream::~TSoundStream()
{
    if (mSource)
        mSource->Destroy();
    mSource = nullptr;
    if (mListener)
        mListener->OnStreamDone(this);
    if (mData->mDSB)
        mData->mDSB->Stop();
}

bool TSoundStream::Create(int rate, int channels, int bits, float /*seconds: the buffer always holds two*/)
{
    ASSERT(mManager);
    if (!mManager || !mManager->IsInitialized())
        return false;
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    sys::TAudioDevice* device = mManager->GetDevice();
    ASSERT(device);
    if (!device)
        return false;

    sys::TWaveFormat format;
    format.rate = rate;
    format.channels = channels;
    format.bits = bits;
    // Negative values count as 0, since the cast to unsigned would make them huge.
    const uint64_t bytesPerSecond = static_cast<uint64_t>(std::max(rate, 0)) * static_cast<uint64_t>(std::max(format.BlockAlign(), 0));
    uint64_t size = kBufferSeconds * bytesPerSecond;
    size = (size + kBufferAlign - 1) / kBufferAlign * kBufferAlign;
    size = std::clamp<uint64_t>(size, kMinBufferBytes, kMaxBufferBytes);
    mBufferSize = static_cast<uint32_t>(size);

    const sys::AudioResult result = device->CreateBuffer(format, mBufferSize, mData->mDSB);
    if (result != sys::kAudioOk) {
        LOG_SOUND_ERROR(result);
        return false;
    }
    mSourceEnded = false;
    // A full buffer may still be unheard when the source ends, so the countdown in Update starts
    // from the whole size.
    mRemaining = static_cast<int32_t>(mBufferSize);
    Update(true);
    return true;
}

bool TSoundStream::Update(bool force)
{
    const uint32_t half = mBufferSize / 2;
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    sys::TSoundBuffer* buffer = mData->mDSB.get();
    if (!buffer)
        return true;
    uint32_t play = 0, write = 0;
    const sys::AudioResult positioned = buffer->GetCurrentPosition(&play, &write);
    if (positioned != sys::kAudioOk) {
        LOG_SOUND_ERROR(positioned);
        return true;
    }

    // With a 1000-byte buffer, half is 500: write at 300 picks the second half, play at 480 with
    // write at 520 waits, and play at 600 with write at 640 picks the first half.
    int chosen;
    if (force)
        chosen = 1;
    else if (write < half)
        chosen = 2;
    else if (play <= half)
        return true;
    else
        chosen = 1;

    if (chosen == mCurrentHalf) {
        // A single pass has ended once the cursors meet; a paused pass has not.
        return !(mPlayOnce && !mPaused && play >= write);
    }
    mCurrentHalf = chosen;
    // After the source has ended, each half that falls due takes its size off mRemaining. For 1000
    // bytes the first leaves 500 and playback goes on; the second leaves 0 and ends the stream.
    if (mSourceEnded) {
        mRemaining -= static_cast<int32_t>(half);
        if (mRemaining <= 0) {
            buffer->Stop();
            if (mSource)
                mSource->Destroy();
            mSource = nullptr;
            return false;
        }
    }

    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    const uint32_t offset = chosen == 1 ? 0 : half;
    const sys::AudioResult locked = buffer->Lock(offset, half, &part1, &bytes1, &part2, &bytes2);
    if (locked != sys::kAudioOk) {
        LOG_SOUND_ERROR(locked);
        return true;
    }
    uint32_t bytesRead = 0;
    if (mSource) {
        mSourceEnded = !mSource->Read(bytes1, part1, &bytesRead, mLoop);
    } else {
        std::memset(part1, 0, bytes1);
        mSourceEnded = true;
    }
    // offset plus half never passes the buffer's end, so Lock has no wrapped second part to give.
    ASSERT(!bytes2);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    return true;
}

// Also resumes after a pause, since a stopped buffer keeps its position. The group's volume is set
// first, so that mixing starts with it.
void TSoundStream::Play(bool once)
{
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    mPlayOnce = once;
    if (!mData->mDSB)
        return;
    SetVolume(mManager->GetVolume(mGroup));
    const sys::AudioResult result = mData->mDSB->Play(!once);
    if (result != sys::kAudioOk)
        LOG_SOUND_ERROR(result);
}

void TSoundStream::SetVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    if (!mData->mDSB) {
        DebugLog("TSoundStream::SetVolume failed because mData->mDSB is NULL!");
        return;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Volume 0.75 gives -0.25 * 5000 = -1250, or -12.5 dB. Zero goes straight to the silent level
    // instead of the formula's -5000.
    const int32_t hundredths = volume == 0.0f ? sys::kVolumeSilent : static_cast<int32_t>(-(1.0f - volume) * kVolumeRange);
    const sys::AudioResult result = mData->mDSB->SetVolume(hundredths);
    if (result != sys::kAudioOk)
        LOG_SOUND_ERROR(result);
}

void TSoundStream::Pause(bool pause)
{
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    mPausedByManager = false;
    if (!mData->mDSB)
        return;
    if (pause) {
        mPaused = true;
        mData->mDSB->Stop();
    } else {
        mPaused = false;
        Play(mPlayOnce);
    }
}

void TSoundStream::ManagerPause(bool pause)
{
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    if (pause) {
        if (mPaused)
            return;
        Pause(true);
        // Must follow Pause, which clears the flag. It marks a pause that the manager may undo; a
        // stream paused by its own Pause call stays paused.
        mPausedByManager = true;
        return;
    }
    if (mPausedByManager)
        Pause(false);
}

void TSoundStream::Stop()
{
    std::lock_guard<std::recursive_mutex> hold(mManager->Mutex());
    const std::shared_ptr<TSoundStream> keep = weak_from_this().lock();  // alive until the lock goes
    if (mData->mDSB) {
        const sys::AudioResult result = mData->mDSB->Stop();
        if (result != sys::kAudioOk)
            LOG_SOUND_ERROR(result);
    }
    mManager->RemoveStream(this);
}

// In hundredths of a decibel, unlike the 0 to 1 range of SetVolume.
int32_t TSoundStream::GetBufferVolume() const
{
    return mData->mDSB ? mData->mDSB->GetVolume() : 0;
}

bool TSoundStream::IsBufferPlaying() const
{
    return mData->mDSB && mData->mDSB->IsPlaying();
}
