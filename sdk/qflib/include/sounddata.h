// The data behind a sound asset: decoded samples of an effect, or the compressed bytes of a
// streamed sound, and the instances that play it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "soundstream.h"

class TSoundManager;

class TSoundData : public TSoundStreamListener {
public:
    static constexpr double kSilenceSeconds = 0.1;    // silence that follows a decoded sound
    static constexpr double kOnceSeconds = 1.0;       // shorter sounds play through one buffer pass
    static constexpr size_t kMaxDecodedBytes = 64u << 20;  // about six minutes of stereo: longer is cut

    ~TSoundData() override;

    // Reads Ogg Vorbis bytes: decodes them whole, or keeps them for streaming. Logs (naming the
    // sound by name) and returns false when they cannot be decoded; damage past a good start is
    // logged and what decodes is kept.
    bool Load(std::shared_ptr<const std::string> bytes, bool streaming, const char* name = "(in memory)");

    // Starts a new instance; its id, or -1 (no manager, no data, no buffer).
    int Play(TSoundManager* manager, bool loop);
    // Stops one instance, or every one for id -1; false when there was none to stop.
    bool Stop(int id);

    // A new source that reads the sound from its start; null when there is nothing to read.
    TSoundSource* MakeSource();

    // Forgets the instance whose stream that was.
    void OnStreamDone(TSoundStream* stream) override;

    bool IsLoaded() const { return mRate > 0; }
    bool IsStreamed() const { return mFile != nullptr; }

    std::map<int32_t, TSoundStream*> mInstances;
    int32_t mNextId = 0;
    int32_t mGroup = 0;
    std::vector<uint8_t> mPcm;    // decoded samples; empty when streamed
    int32_t mRate = 0;
    int32_t mChannels = 0;
    double mDuration = 0.0;
    int32_t mByteSize = 0;
    std::shared_ptr<const std::string> mFile;  // the Ogg Vorbis bytes when streamed
};
