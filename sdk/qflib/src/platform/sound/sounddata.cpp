/*
 * Keeps one loaded sound and the streams that are playing it. Load either decodes everything into
 * mPcm or, for a streamed sound, keeps the compressed bytes. Play then makes a new source for each
 * instance, so several can run at once, each at its own position. The source goes to a
 * TSoundStream, which pulls samples through Read, and OnStreamDone takes a finished stream out of
 * the instance map.
 */
#include "sounddata.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "debug.h"
#include "platform/sound/oggdecoder.h"
#include "soundmanager.h"

namespace {

constexpr int kSampleBits = 16;

// Plays decoded samples from memory.
class TPcmSource final : public TSoundSource {
public:
    // The samples are shared with the sound and only the position belongs to the source, so the
    // sound must outlive it.
    explicit TPcmSource(const TSoundData* data) : mData(data) {}

    // The buffer is zeroed first, so whatever is not filled plays as silence. With 20 bytes left
    // and 50 wanted, a single play gives 20 and returns false, while a loop adds 30 from the start
    // and returns true. A read that ends exactly at the last byte still returns true; the next one
    // gives 0 and false.
    bool Read(uint32_t bytes, void* buffer, uint32_t* bytesRead, bool loop) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, bytes);
        const size_t size = mData->mPcm.size();
        uint32_t done = Copy(out, bytes);
        bool more = done == bytes;
        if (!more && loop) {
            more = true;
            // An empty sound gives nothing to repeat.
            while (done < bytes && size > 0) {
                mPosition = 0;
                done += Copy(out + done, bytes - done);
            }
        }
        *bytesRead = done;
        return more;
    }

private:
    uint32_t Copy(uint8_t* out, uint32_t bytes)
    {
        // The position never passes the size, because each copy is limited to what is left, so
        // this subtraction cannot wrap.
        const size_t left = mData->mPcm.size() - mPosition;
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(bytes, left));
        std::memcpy(out, mData->mPcm.data() + mPosition, count);
        mPosition += count;
        return count;
    }

    const TSoundData* mData;
    size_t mPosition = 0;
};

// Decodes a streamed sound as it plays; every instance has a decoder of its own.
class TOggSource final : public TSoundSource {
public:
    bool Open(const std::shared_ptr<const std::string>& bytes) { return mDecoder.Open(bytes); }

    bool Read(uint32_t bytes, void* buffer, uint32_t* bytesRead, bool loop) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, bytes);
        uint32_t done = mDecoder.ReadFull(out, bytes);
        bool more = done == bytes;
        if (!more && loop) {
            more = true;
            while (done < bytes) {
                // A failed rewind, or a whole pass that yields nothing, ends the loop, which would
                // otherwise never finish. The result stays true, so a looped stream goes on with
                // silence.
                if (!mDecoder.Rewind())
                    break;
                const uint32_t got = mDecoder.ReadFull(out + done, bytes - done);
                if (got == 0)
                    break;  // nothing to repeat
                done += got;
            }
        }
        *bytesRead = done;
        return more;
    }

private:
    TOggDecoder mDecoder;
};

} // namespace

TSoundData::~TSoundData()
{
    Stop(-1);
}

bool TSoundData::Load(std::shared_ptr<const std::string> bytes, bool streaming, const char* name)
{
    TOggDecoder decoder;
    if (!decoder.Open(bytes)) {
        DebugLog("OGG file could not be opened: %s: %s", name, decoder.GetProblem().c_str());
        return false;
    }
    mRate = decoder.Rate();
    mChannels = decoder.Channels();
    mDuration = decoder.Duration();
    if (streaming) {
        if (!decoder.GetProblem().empty())
            DebugLog("OGG file %s: %s; what decodes plays", name, decoder.GetProblem().c_str());
        // The local decoder has its own share of the bytes, so moving them out here does not
        // disturb it.
        mFile = std::move(bytes);
        return true;
    }
    const size_t frameBytes = static_cast<size_t>(mChannels) * (kSampleBits / 8);
    // Stereo at 44100 with 1.5 seconds, silence included, gives 1.5 * 2 * 44100 * 2 = 264600
    // bytes. The limit is compared as a double, before the cast, so an enormous duration cannot
    // overflow the size.
    const double wanted = std::floor((mDuration + kSilenceSeconds) * mChannels * mRate * 2);
    size_t size = wanted >= static_cast<double>(kMaxDecodedBytes) ? kMaxDecodedBytes : static_cast<size_t>(wanted);
    size -= size % frameBytes;  // whole frames only
    // Zeros are silence, so the part the decoder does not fill becomes the quiet tail.
    mPcm.assign(size, 0);
    decoder.ReadFull(mPcm.data(), static_cast<uint32_t>(size));
    mByteSize = static_cast<int32_t>(size);
    // Checked only after decoding, since reading can itself find damage.
    if (!decoder.GetProblem().empty())
        DebugLog("OGG file %s: %s; what decodes plays", name, decoder.GetProblem().c_str());
    return true;
}

// The caller owns the source. Null means that a new decoder could not open the kept bytes.
TSoundSource* TSoundData::MakeSource()
{
    if (!IsStreamed())
        return new TPcmSource(this);
    auto* source = new TOggSource;
    if (!source->Open(mFile)) {
        delete source;
        return nullptr;
    }
    return source;
}

int TSoundData::Play(TSoundManager* manager, bool loop)
{
    if (!IsLoaded()) {
        DebugLog("Play of uninitialized sound");
        return -1;
    }
    if (!manager)
        return -1;
    // Held until the stream is playing, so the manager's worker cannot update it half built. The
    // mutex is recursive, so manager calls made on the way may take it again.
    std::lock_guard<std::recursive_mutex> hold(manager->Mutex());
    TSoundSource* source = MakeSource();
    if (!source)
        return -1;
    const int id = mNextId;
    auto* stream = new TSoundStream(manager, source, loop, mGroup, this);
    // Entered before Create, so that the Stop after a failure finds the entry to erase. The id is
    // used up only on success.
    mInstances[id] = stream;
    if (!stream->Create(mRate, mChannels, kSampleBits, static_cast<float>(TSoundStream::kBufferSeconds))) {
        // A stream without a buffer would never finish: release it now.
        stream->Stop();
        return -1;
    }
    stream->Play(!loop && mDuration < kOnceSeconds);
    ++mNextId;
    return id;
}

bool TSoundData::Stop(int id)
{
    if (id == -1) {
        const auto instances = mInstances;  // each Stop erases its entry
        for (const auto& [key, stream] : instances)
            stream->Stop();
        return !instances.empty();
    }
    const auto it = mInstances.find(id);
    if (it == mInstances.end())
        return false;
    // The iterator must not be used after this call, which erases its entry.
    it->second->Stop();
    return true;
}

// Searches by pointer because the stream is not given its id; a stream that is not in the map is
// ignored.
void TSoundData::OnStreamDone(TSoundStream* stream)
{
    for (auto it = mInstances.begin(); it != mInstances.end(); ++it) {
        if (it->second == stream) {
            mInstances.erase(it);
            return;
        }
    }
}
