// One playing sound: a two-second sound buffer in two halves, refilled half by half from a
// source while the other half plays.
#pragma once
#include <cstdint>
#include <memory>

class TSoundManager;
class TSoundStream;
struct TSoundStreamData;

// Feeds a stream with 16-bit signed little-endian samples, interleaved by channel.
class TSoundSource {
public:
    virtual ~TSoundSource() = default;
    // Fills bytes of buffer (silence past the end). Returns true while more data follows;
    // a looping source rewinds until the request is full and never ends.
    virtual bool Read(uint32_t bytes, void* buffer, uint32_t* bytesRead, bool loop) = 0;
    // Deletes the source.
    virtual void Destroy() { delete this; }
};

// Told when a stream dies, so holders of raw stream pointers can forget it.
class TSoundStreamListener {
public:
    virtual ~TSoundStreamListener() = default;
    virtual void OnStreamDone(TSoundStream* stream) = 0;
};

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
public:
    static constexpr uint32_t kBufferAlign = 8;           // buffer sizes are whole multiples of this
    static constexpr uint32_t kMinBufferBytes = 4;
    static constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
    static constexpr uint32_t kBufferSeconds = 2;         // whatever Create is asked for

    // Takes the source; registers itself with the manager, which owns it from then on.
    TSoundStream(TSoundManager* manager, TSoundSource* source, bool loop, int group, TSoundStreamListener* listener);
    virtual ~TSoundStream();
    TSoundStream(const TSoundStream&) = delete;
    TSoundStream& operator=(const TSoundStream&) = delete;

    // Makes the two-second buffer and fills its first half; false without an initialised manager.
    bool Create(int rate, int channels, int bits, float seconds);
    // Refills the half that has just played; false once the stream has finished.
    bool Update(bool force);
    // Starts the buffer: once plays a single pass, otherwise it loops and is refilled.
    void Play(bool once);
    // Volume 0..1, turned into hundredths of a decibel.
    void SetVolume(float volume);
    // Stops or resumes the buffer for the game.
    void Pause(bool pause);
    // Pauses or resumes for the manager; a stream the game paused stays paused on resume.
    void ManagerPause(bool pause);
    // Stops the buffer and takes the stream out of the manager (which releases it).
    void Stop();

    int GetGroup() const { return mGroup; }
    bool IsPaused() const { return mPaused; }
    uint32_t GetBufferSize() const { return mBufferSize; }
    // Volume of the buffer in hundredths of a decibel; 0 without a buffer.
    int32_t GetBufferVolume() const;
    // True while the buffer plays.
    bool IsBufferPlaying() const;

private:
    TSoundManager* mManager;
    TSoundSource* mSource;
    TSoundStreamListener* mListener;
    std::unique_ptr<TSoundStreamData> mData;
    bool mSourceEnded = true;
    bool mPlayOnce = false;
    uint32_t mBufferSize = 0;
    int32_t mRemaining = 0;
    int mGroup;
    bool mLoop;
    bool mPaused = false;
    bool mPausedByManager = false;
    int mCurrentHalf = 0;  // 0 none, 1 first, 2 second
};
