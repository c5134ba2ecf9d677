// Blowfish in electronic code book mode with a base64 key text, and base64 coding of the cipher
// text. The game's data files and the high-score records share this format.
#pragma once
#include "tstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kBlowfishBlockBytes = 8;
constexpr int kBlowfishMinKeyBytes = 1;   // the key schedule needs at least one byte
constexpr int kBlowfishMaxKeyBytes = 56;  // 448 bits: the most the published algorithm takes
constexpr int kBlowfishRounds = 16;
constexpr int kMaxStringCipherBytes = 256 << 20;  // keeps every size of the int interface in range

// The Blowfish state: the P-array and four S-boxes, from the digits of pi until keyed.
class TBlowfish {
public:
    TBlowfish();
    ~TBlowfish();

    // Keys the state afresh. False (state unchanged) for a length outside 1..56 bytes.
    bool SetKey(const uint8_t* bytes, int length);

    // Pads with p bytes of value p (1..8) and enciphers every block.
    std::vector<uint8_t> Encrypt(const uint8_t* data, size_t length) const;
    // Deciphers and removes the padding; empty when the padding is not 1..8 equal bytes.
    std::vector<uint8_t> Decrypt(const uint8_t* data, size_t length) const;
    // As Decrypt, telling a bad padding (false) from an empty plain text (true).
    bool DecryptChecked(const uint8_t* data, size_t length, std::vector<uint8_t>& plain) const;

    // Enciphers or deciphers whole blocks in place; length must be a multiple of 8.
    void EncryptBlocks(uint8_t* data, size_t length) const;
    void DecryptBlocks(uint8_t* data, size_t length) const;

    // One block as two big-endian halves.
    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

private:
    void Reset();

    uint32_t mP[kBlowfishRounds + 2];
    uint32_t mS[4][256];
};

// Blowfish keyed with a base64 key text; cipher text in binary or base64 form.
class TStringCipher {
public:
    // Keys the cipher with the decoded key text; a text that decodes to a bad length leaves it unkeyed.
    explicit TStringCipher(const char* keyText);
    ~TStringCipher();

    // True when the key text decoded to 1..56 bytes.
    bool IsKeyed() const { return mKeyed; }

    // 0 when the result was written to out, else the size out needs (out null or too small).
    // As text, the result is base64 followed by one zero byte, counted in the size.
    int Encrypt(const void* data, int length, void* out, int outSize, bool asText) const;
    // 0 when written, else the size needed; 0 as well when nothing results. From text, the data
    // is base64 text decoded first.
    int Decrypt(const void* data, int length, void* out, int outSize, bool fromText) const;
    // Plain text of base64 cipher text, up to its first zero byte; "" when nothing results.
    TString DecryptString(const char* text) const;

    // The plain bytes; false when the input does not decipher (no key, bad padding, nothing).
    bool DecryptChecked(const void* data, int length, bool fromText, std::vector<uint8_t>& plain) const;

private:

    TBlowfish mBlowfish;
    bool mKeyed = false;
};

// Number of characters base64 gives for length bytes: 4 x ceiling(length / 3).
size_t Base64EncodedLength(size_t length);
// Buffer a decode of length characters needs: 3 x ceiling(length / 4).
size_t Base64DecodedCapacity(size_t length);

// Writes the base64 form (no terminator); returns the characters written.
int Base64Encode(char* out, const uint8_t* data, int length);
// Decodes base64 text, skipping white space; returns the bytes written. Out needs
// Base64DecodedCapacity(length) bytes.
int Base64Decode(uint8_t* out, const char* text, int length);
