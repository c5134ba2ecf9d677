/*
 * Encrypts and decrypts byte buffers and strings with Blowfish, optionally carrying the result as
 * Base64 text. TStringCipher decodes its Base64 key once, on construction, and refuses work if
 * that key was not accepted. Encryption pads the data to whole blocks, transforms each block on
 * its own and then encodes it; decryption runs the same path backwards and checks the padding. The
 * block functions share the P-array and S-boxes that SetKey prepares, so the key must be set
 * before any data is processed.
 */
#include "stringcipher.h"

#include <bit>
#include <cstring>

namespace {

// P-array then S-boxes: the hexadecimal digits of pi.
constexpr uint32_t kPiWords[kBlowfishRounds + 2 + 4 * 256] = {
#include "blowfishpi.inc"
};

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The value is one above the six-bit range, so it cannot be mistaken for a digit. Its stray bit
// lands only in output bytes that Base64Decode does not count.
constexpr uint8_t kBase64Pad = 64;       // value of '=' in the bit arithmetic
constexpr uint8_t kBase64Foreign = 255;  // value of a byte outside the alphabet

// Reverse lookup from character to six-bit value, built at compile time. Everything is marked
// foreign first, then the alphabet and '=' overwrite their own entries.
struct TBase64Table {
    uint8_t value[256];
    constexpr TBase64Table() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = kBase64Foreign;
        for (int i = 0; i < 64; ++i)
            value[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
        value[static_cast<uint8_t>('=')] = kBase64Pad;
    }
};
constexpr TBase64Table kBase64Values;

bool IsBase64Blank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// memcpy allows any alignment of p. The bytes 01 02 03 04 give 0x01020304 on either kind of
// machine, which keeps the ciphertext portable.
inline uint32_t LoadBigEndian(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    return v;
}

inline void StoreBigEndian(uint8_t* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBlowfish

TBlowfish::TBlowfish()
{
    Reset();
}

TBlowfish::~TBlowfish()
{
    // Key material does not outlive the object.
    volatile uint32_t* p = mP;
    for (size_t i = 0; i < sizeof mP / sizeof mP[0]; ++i)
        p[i] = 0;
}

// kPiWords holds the P-array first and the four S-boxes straight after it, so the second copy
// starts kBlowfishRounds + 2 words in.
void TBlowfish::Reset()
{
    std::memcpy(mP, kPiWords, sizeof mP);
    std::memcpy(mS, kPiWords + kBlowfishRounds + 2, sizeof mS);
}

// Builds the key schedule. A null key or a length out of range returns false and leaves the
// previous schedule in place.
bool TBlowfish::SetKey(const uint8_t* bytes, int length)
{
    if (!bytes || length < kBlowfishMinKeyBytes || length > kBlowfishMaxKeyBytes)
        return false;
    // Starting again from the pi digits keeps an earlier key from mixing into the new one.
    Reset();
    int at = 0;
    for (uint32_t& word : mP) {
        uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i) {
            // Key bytes are taken in a cycle. With a 5-byte key the first word uses bytes 0 to 3
            // and the second uses bytes 4, 0, 1 and 2.
            keyWord = (keyWord << 8) | bytes[at];
            at = (at + 1) % length;
        }
        word ^= keyWord;
    }
    // One pair of halves runs through both loops: each result is stored and is also the next
    // input, encrypted with the tables as changed so far. Resetting the pair or filling the
    // S-boxes first would give a different cipher.
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < kBlowfishRounds + 2; i += 2) {
        EncryptBlock(left, right);
        mP[i] = left;
        mP[i + 1] = right;
    }
    for (auto& box : mS) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    return true;
}

// The argument is evaluated four times, so it must have no side effects. The additions rely on
// unsigned wraparound at 32 bits.
#define QF_BLOWFISH_F(x) \
    (((mS[0][(x) >> 24] + mS[1][((x) >> 16) & 0xFF]) ^ mS[2][((x) >> 8) & 0xFF]) + mS[3][(x) & 0xFF])

void TBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left;
    uint32_t r = right;
    // Two rounds a step, so the halves never need swapping.
    for (int i = 0; i < kBlowfishRounds; i += 2) {
        l ^= mP[i];
        r ^= QF_BLOWFISH_F(l);
        r ^= mP[i + 1];
        l ^= QF_BLOWFISH_F(r);
    }
    // The halves leave crosswise, each mixed with one of the last two P words. DecryptBlock
    // depends on this exact order.
    left = r ^ mP[kBlowfishRounds + 1];
    right = l ^ mP[kBlowfishRounds];
}

// The same network as EncryptBlock with the P words used from last to first; the loop stops at
// P[2], and P[1] and P[0] are applied at the end.
void TBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left;
    uint32_t r = right;
    for (int i = kBlowfishRounds + 1; i > 1; i -= 2) {
        l ^= mP[i];
        r ^= QF_BLOWFISH_F(l);
        r ^= mP[i - 1];
        l ^= QF_BLOWFISH_F(r);
    }
    left = r ^ mP[0];
    right = l ^ mP[1];
}

#undef QF_BLOWFISH_F

namespace {

// Applies one block operation to every whole block, halves read and written big-endian.
template <void (TBlowfish::*kBlockOperation)(uint32_t&, uint32_t&) const>
void TransformBlocks(const TBlowfish& blowfish, uint8_t* data, size_t length)
{
    // A trailing part shorter than a block is left unchanged, so callers that need every byte
    // transformed must pad first, as Encrypt does.
    for (size_t at = 0; at + kBlowfishBlockBytes <= length; at += kBlowfishBlockBytes) {
        uint32_t left = LoadBigEndian(data + at);
        uint32_t right = LoadBigEndian(data + at + 4);
        (blowfish.*kBlockOperation)(left, right);
        StoreBigEndian(data + at, left);
        StoreBigEndian(data + at + 4, right);
    }
}

} // namespace

void TBlowfish::EncryptBlocks(uint8_t* data, size_t length) const
{
    TransformBlocks<&TBlowfish::EncryptBlock>(*this, data, length);
}

void TBlowfish::DecryptBlocks(uint8_t* data, size_t length) const
{
    TransformBlocks<&TBlowfish::DecryptBlock>(*this, data, length);
}

std::vector<uint8_t> TBlowfish::Encrypt(const uint8_t* data, size_t length) const
{
    // There is always at least one padding byte, and each holds the padding length. With 8-byte
    // blocks, 13 bytes get three bytes of value 3, while 16 bytes get a whole extra block of value
    // 8, so the end can always be found again.
    const size_t pad = kBlowfishBlockBytes - length % kBlowfishBlockBytes;
    std::vector<uint8_t> buffer(length + pad, static_cast<uint8_t>(pad));
    if (length > 0)
        std::memcpy(buffer.data(), data, length);
    EncryptBlocks(buffer.data(), buffer.size());
    return buffer;
}

// An empty result means either failure or an empty plaintext; DecryptChecked tells them apart.
std::vector<uint8_t> TBlowfish::Decrypt(const uint8_t* data, size_t length) const
{
    std::vector<uint8_t> plain;
    DecryptChecked(data, length, plain);
    return plain;
}

// On false, plain is empty, because it is cleared first and filled only after the padding has
// passed. For the same reason data must not point into plain.
bool TBlowfish::DecryptChecked(const uint8_t* data, size_t length, std::vector<uint8_t>& plain) const
{
    plain.clear();
    if (length == 0 || !data)
        return false;
    // Rounding up gives DecryptBlocks whole blocks to work on; the added zeros are not part of the
    // input, so the padding is read at length - 1.
    const size_t rounded = (length + kBlowfishBlockBytes - 1) / kBlowfishBlockBytes * kBlowfishBlockBytes;
    std::vector<uint8_t> buffer(rounded, 0);
    std::memcpy(buffer.data(), data, length);
    DecryptBlocks(buffer.data(), buffer.size());
    const size_t pad = buffer[length - 1];
    if (pad < 1 || pad > kBlowfishBlockBytes || pad > length)
        return false;
    // Every padding byte must repeat the count, which catches most wrong keys and damaged data.
    for (size_t i = length - pad; i < length; ++i) {
        if (buffer[i] != pad)
            return false;
    }
    buffer.resize(length - pad);
    plain.swap(buffer);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Base64

size_t Base64EncodedLength(size_t length)
{
    // Does not count a terminator: 1 to 3 bytes need 4 characters, 4 bytes need 8.
    return (length + 2) / 3 * 4;
}

size_t Base64DecodedCapacity(size_t length)
{
    // Rounds up to whole groups because the decoder writes three bytes per group even when it
    // counts fewer. Five characters therefore need 6 bytes.
    return (length + 3) / 4 * 3;
}

// Returns the number of characters written and adds no terminator; TStringCipher::Encrypt appends
// its own.
int Base64Encode(char* out, const uint8_t* data, int length)
{
    if (!out || !data || length <= 0)
        return 0;
    int written = 0;
    int at = 0;
    for (; at + 3 <= length; at += 3) {
        const uint32_t group = (uint32_t(data[at]) << 16) | (uint32_t(data[at + 1]) << 8) | data[at + 2];
        out[written++] = kBase64Alphabet[(group >> 18) & 63];
        out[written++] = kBase64Alphabet[(group >> 12) & 63];
        out[written++] = kBase64Alphabet[(group >> 6) & 63];
        out[written++] = kBase64Alphabet[group & 63];
    }
    const int rest = length - at;
    // One or two bytes remain, and the missing ones count as zero bits. The single byte 77 gives
    // the values 19 and 16, hence "TQ==".
    if (rest > 0) {
        uint32_t group = uint32_t(data[at]) << 16;
        if (rest == 2)
            group |= uint32_t(data[at + 1]) << 8;
        out[written++] = kBase64Alphabet[(group >> 18) & 63];
        out[written++] = kBase64Alphabet[(group >> 12) & 63];
        out[written++] = rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        out[written++] = '=';
    }
    return written;
}

int Base64Decode(uint8_t* out, const char* text, int length)
{
    if (!out || !text || length <= 0)
        return 0;
    uint8_t group[4];
    int filled = 0;
    int written = 0;
    auto flush = [&]() {
        out[written] = uint8_t((group[0] << 2) | (group[1] >> 4));
        out[written + 1] = uint8_t((group[1] << 4) | (group[2] >> 2));
        out[written + 2] = uint8_t((group[2] << 6) | group[3]);
        int count = 3;
        // "TQ==" yields one byte, (19 << 2) | (16 >> 4) = 77. The other two bytes are written but
        // not counted, so the next group overwrites them.
        if (group[3] == kBase64Pad)
            count = group[2] == kBase64Pad ? 1 : 2;
        written += count;
        filled = 0;
    };
    for (int i = 0; i < length; ++i) {
        if (IsBase64Blank(text[i]))
            continue;
        group[filled++] = kBase64Values.value[static_cast<uint8_t>(text[i])];
        if (filled == 4)
            flush();
    }
    // A short last group is read as if padded with '='.
    if (filled > 0) {
        while (filled < 4)
            group[filled++] = kBase64Pad;
        flush();
    }
    return written;
}

// ---------------------------------------------------------------------------------------------
// TStringCipher

TStringCipher::TStringCipher(const char* keyText)
{
    if (!keyText)
        return;
    const int textLength = static_cast<int>(std::strlen(keyText));
    std::vector<uint8_t> key(Base64DecodedCapacity(textLength) + 1);
    const int keyLength = Base64Decode(key.data(), keyText, textLength);
    // Encrypt and DecryptChecked both test this flag, so a key that is refused here makes them
    // refuse every call.
    mKeyed = mBlowfish.SetKey(key.data(), keyLength);
    std::memset(key.data(), 0, key.size());
}

TStringCipher::~TStringCipher() = default;

// Returns 0 when the output was written and also when the input is refused. A positive result is
// the size needed, with nothing written, so a call with a null out asks for the size. With 8-byte
// blocks, 10 bytes become 16, and as text 24 characters plus the terminator, 25.
int TStringCipher::Encrypt(const void* data, int length, void* out, int outSize, bool asText) const
{
    // Without a key there is nothing sound to produce.
    if (!mKeyed || length < 0 || length > kMaxStringCipherBytes || (length > 0 && !data))
        return 0;
    const std::vector<uint8_t> cipher = mBlowfish.Encrypt(static_cast<const uint8_t*>(data), length);
    const int needed = asText ? static_cast<int>(Base64EncodedLength(cipher.size())) + 1
                              : static_cast<int>(cipher.size());
    if (!out || outSize < needed)
        return needed;
    if (asText) {
        char* text = static_cast<char*>(out);
        const int written = Base64Encode(text, cipher.data(), static_cast<int>(cipher.size()));
        text[written] = '\0';
    } else {
        std::memcpy(out, cipher.data(), cipher.size());
    }
    return 0;
}

bool TStringCipher::DecryptChecked(const void* data, int length, bool fromText, std::vector<uint8_t>& plain) const
{
    plain.clear();
    if (!mKeyed || length <= 0 || !data)
        return false;
    if (!fromText)
        return mBlowfish.DecryptChecked(static_cast<const uint8_t*>(data), length, plain);
    // Blanks count towards the length here although the decoder skips them, so the capacity is an
    // upper bound and binaryLength is the true size.
    std::vector<uint8_t> binary(Base64DecodedCapacity(length));
    const int binaryLength = Base64Decode(binary.data(), static_cast<const char*>(data), length);
    return mBlowfish.DecryptChecked(binary.data(), binaryLength, plain);
}

// Follows the return convention of Encrypt. Failed decryption and an empty plaintext also give 0
// and leave out untouched, so callers that must know should use DecryptChecked.
int TStringCipher::Decrypt(const void* data, int length, void* out, int outSize, bool fromText) const
{
    std::vector<uint8_t> plain;
    DecryptChecked(data, length, fromText, plain);
    const int needed = static_cast<int>(plain.size());
    if (needed == 0)
        return 0;
    if (!out || outSize < needed)
        return needed;
    std::memcpy(out, plain.data(), plain.size());
    return 0;
}

TString TStringCipher::DecryptString(const char* text) const
{
    if (!text || !*text)
        return TString("");
    std::vector<uint8_t> plain;
    DecryptChecked(text, static_cast<int>(std::strlen(text)), true, plain);
    // The string ends at the first zero byte, if there is one. Failed decryption leaves plain
    // empty and so gives an empty string.
    const void* zero = plain.empty() ? nullptr : std::memchr(plain.data(), 0, plain.size());
    const size_t length = zero ? static_cast<const uint8_t*>(zero) - plain.data() : plain.size();
    if (length == 0)
        return TString("");
    return TString(reinterpret_cast<const char*>(plain.data()), static_cast<int>(length));
}
