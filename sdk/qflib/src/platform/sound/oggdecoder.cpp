/*
 * Feeds Ogg Vorbis bytes held in memory to the vorbisfile library and hands out the samples it
 * decodes. Open wraps the bytes and a read position in a TMemory, which the library reaches
 * through the read, seek and tell callbacks below. Open must succeed before Read gives anything. A
 * problem text may be set even after a successful Open, since a truncated or damaged stream still
 * plays as far as it decodes.
 */
#include "platform/sound/oggdecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

namespace {

// These three are passed to ov_read and ask for 16-bit signed samples, low byte first.
constexpr int kLittleEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;

// Follows the fread contract: the result counts items, not bytes, and only whole items are copied.
// With 10 bytes left and a size of 4, it copies 8 bytes and returns 2. The test for size 0 also
// keeps the division from failing.
size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<TOggDecoder::TMemory*>(source);
    const std::string& bytes = *memory->bytes;
    if (size == 0 || memory->position >= bytes.size())
        return 0;
    const size_t items = std::min(count, (bytes.size() - memory->position) / size);
    std::memcpy(out, bytes.data() + memory->position, items * size);
    memory->position += items * size;
    return items;
}

// Follows the fseek contract: 0 on success, -1 when refused, and a refused seek leaves the
// position as it was.
int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<TOggDecoder::TMemory*>(source);
    const auto size = static_cast<ogg_int64_t>(memory->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(memory->position);
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // The first test is written as a subtraction so that a huge offset cannot overflow the sum.
    // The end itself is a valid target: with 100 bytes, SEEK_END with offset 0 gives 100, while
    // offset 1 is refused because 100 is greater than 99.
    if ((offset > 0 && base > size - offset) || base + offset < 0)
        return -1;
    memory->position = static_cast<size_t>(base + offset);
    return 0;
}

// The library's error codes in words.
const char* VorbisErrorText(int code)
{
    switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "no Vorbis data";
    case OV_EVERSION: return "unknown Vorbis version";
    case OV_EBADHEADER: return "bad Vorbis header";
    case OV_EFAULT: return "decoder fault";
    case OV_HOLE: return "a gap in the data";
    case OV_EBADLINK: return "a bad link";
    case OV_EINVAL: return "bad headers";
    default: return "Vorbis error";
    }
}

// True when the last whole page of the bytes ends its stream (a cut file has lost that page).
bool EndsWithLastPage(const std::string& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    bool last = false;
    if (buffer != nullptr) {
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_page page;
        // The call returns 1 for a page, a negative value when it skipped bytes to find the next
        // one, and 0 when no whole page is left. Skipped bytes do not end the scan, and each page
        // overwrites the flag, so the end mark of an earlier chained stream does not count.
        for (int result; (result = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (result > 0)
                last = ogg_page_eos(&page) != 0;
        }
    }
    ogg_sync_clear(&sync);
    return last;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<TOggDecoder::TMemory*>(source)->position);
}

} // namespace

TOggDecoder::TOggDecoder() : mFile(new OggVorbis_File()) {}

// The open flag is also set when Open turned down the format, so the library's state is released
// in that case too. The memory record is a member and outlives this call.
TOggDecoder::~TOggDecoder()
{
    if (mOpen)
        ov_clear(mFile.get());
}

// Works once per object: after a format refusal the decoder still counts as open, and a second
// call returns false.
bool TOggDecoder::Open(std::shared_ptr<const std::string> bytes)
{
    if (mOpen || !bytes)
        return false;
    mMemory = std::make_unique<TMemory>();
    mMemory->bytes = std::move(bytes);
    // The third callback, close, is null because mMemory owns the bytes and frees them itself.
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    // On failure the library has already released what it built.
    if (const int code = ov_open_callbacks(mMemory.get(), mFile.get(), nullptr, 0, callbacks); code != 0) {
        mProblem = std::string("not Ogg Vorbis (") + VorbisErrorText(code) + ")";
        return false;
    }
    mOpen = true;
    const vorbis_info* info = ov_info(mFile.get(), -1);
    // Returns before the channel count is stored. It stays 0, and that is how Read knows to give
    // nothing.
    if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < kMinRate || info->rate > kMaxRate) {
        mProblem = "a channel count or rate the sound buffers cannot play";
        return false;
    }
    // The library plays what it finds and says nothing of a stream that stops short.
    if (!EndsWithLastPage(*mMemory->bytes))
        mProblem = "the stream stops before its last page (cut short?)";
    mRate = static_cast<int>(info->rate);
    mChannels = info->channels;
    const double total = ov_time_total(mFile.get(), -1);
    // The library answers with a negative code when it cannot tell the length, which becomes 0
    // here.
    mDuration = std::isfinite(total) && total > 0 ? total : 0.0;
    return true;
}

uint32_t TOggDecoder::Read(void* out, uint32_t bytes)
{
    if (!mOpen || mChannels == 0)
        return 0;
    int link = 0;
    // The request is capped at 2 to the power of 30 because the library takes an int. It usually
    // returns fewer bytes than asked for, hence ReadFull.
    const long got = ov_read(mFile.get(), static_cast<char*>(out), static_cast<int>(std::min<uint32_t>(bytes, 1u << 30)),
                             kLittleEndian, kWordBytes, kSigned, &link);
    // Only the first problem is kept, so a damage report does not replace the note about a missing
    // last page.
    if (got < 0 && mProblem.empty())
        mProblem = std::string("damaged data (") + VorbisErrorText(static_cast<int>(got)) + ")";
    if (got <= 0)
        return 0;
    // A chained file whose later link changes the format would be heard as noise: it ends here.
    const vorbis_info* info = ov_info(mFile.get(), link);
    if (!info || info->channels != mChannels || info->rate != mRate)
        return 0;
    return static_cast<uint32_t>(got);
}

uint32_t TOggDecoder::ReadFull(void* out, uint32_t bytes)
{
    uint32_t done = 0;
    while (done < bytes) {
        const uint32_t got = Read(static_cast<char*>(out) + done, bytes - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool TOggDecoder::Rewind()
{
    return mOpen && ov_raw_seek(mFile.get(), 0) == 0;
}
