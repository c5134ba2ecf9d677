// Ogg Vorbis decoding over bytes in memory, as 16-bit signed little-endian interleaved samples.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct OggVorbis_File;

class TOggDecoder {
public:
    static constexpr int kMaxChannels = 2;         // the sound buffers take mono or stereo
    static constexpr int kMinRate = 100;           // the sound buffers' rate range
    static constexpr int kMaxRate = 200000;

    TOggDecoder();
    ~TOggDecoder();
    TOggDecoder(const TOggDecoder&) = delete;
    TOggDecoder& operator=(const TOggDecoder&) = delete;

    // Opens the decoder over the bytes (kept alive by the decoder). False when they are not
    // Ogg Vorbis or not a format the buffers can play; GetProblem then says why.
    bool Open(std::shared_ptr<const std::string> bytes);
    // What is wrong with the bytes, as a phrase for the log: why Open failed, or, after a
    // successful Open, a stream without its last page (a cut file) or a decoding error met by
    // Read; "" when nothing is.
    const std::string& GetProblem() const { return mProblem; }
    int Rate() const { return mRate; }
    int Channels() const { return mChannels; }
    // Length of the whole stream in seconds; 0 when the file does not say.
    double Duration() const { return mDuration; }

    // Decodes up to bytes into out; returns the bytes given, 0 at the end or on a decoding error.
    uint32_t Read(void* out, uint32_t bytes);
    // Decodes until out is full or the stream ends; returns the bytes given.
    uint32_t ReadFull(void* out, uint32_t bytes);
    // Back to the start of the stream.
    bool Rewind();

    // The bytes the decoder reads and where it is in them.
    struct TMemory {
        std::shared_ptr<const std::string> bytes;
        size_t position = 0;
    };

private:
    std::unique_ptr<OggVorbis_File> mFile;
    std::unique_ptr<TMemory> mMemory;
    bool mOpen = false;
    std::string mProblem;
    int mRate = 0;
    int mChannels = 0;
    double mDuration = 0.0;
};
