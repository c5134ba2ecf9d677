/*
 * Checks a block cipher, a base64 codec and the string cipher that joins them, from the bottom
 * layer up. The Blowfish tests compare single blocks with known results and then look at how
 * padding is added and judged. The base64 tests fix the alphabet, the padding and what the decoder
 * tolerates. The string cipher tests cover its calling convention: a call without enough room
 * returns the size needed, a call that writes returns 0. Each test builds its own cipher objects,
 * so none depends on the order in which they run.
 */
#include "stringcipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes two digits at a time, so "F0E1" gives the bytes F0 and E1; an odd last digit is dropped
// because its partner is the terminator.
std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// 56 base64 characters without padding decode to 42 bytes, inside the 1 to 56 that the cipher
// accepts as a key.
constexpr char kTestKeyText[] = "5Za+UTJlg7cJPePNVYPNR1pY5KswDIPgXAmun1zFPaTr0Byd/sfS9KO7";

// Each plain text is exactly one 8-byte block and is enciphered in place without padding.
// Deciphering the same buffer then has to restore it, which checks both directions under one key
// schedule. The last two rows use keys of 1 and 24 bytes.
TEST(Blowfish, PublishedVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        // Key lengths other than 8 bytes.
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = FromHex(c.key);
        std::vector<uint8_t> block = FromHex(c.plain);
        TBlowfish blowfish;
        ASSERT_TRUE(blowfish.SetKey(key.data(), static_cast<int>(key.size())));
        blowfish.EncryptBlocks(block.data(), block.size());
        EXPECT_EQ(block, FromHex(c.cipher)) << "key " << c.key;
        blowfish.DecryptBlocks(block.data(), block.size());
        EXPECT_EQ(block, FromHex(c.plain)) << "key " << c.key;
    }
}

TEST(Blowfish, RefusesKeyLengthsOutsideOneTo56)
{
    // One byte more than the longest key, so that the refused length of 57 still describes real
    // memory. The final call also shows that a refused key does not spoil the object for a good
    // one.
    uint8_t key[57] = {};
    TBlowfish blowfish;
    EXPECT_FALSE(blowfish.SetKey(key, 0));
    EXPECT_FALSE(blowfish.SetKey(key, 57));
    EXPECT_FALSE(blowfish.SetKey(nullptr, 8));
    EXPECT_TRUE(blowfish.SetKey(key, 56));
}

TEST(Blowfish, PaddingSizes)
{
    TBlowfish blowfish;
    const uint8_t key[] = {1, 2, 3};
    blowfish.SetKey(key, 3);
    const uint8_t data[16] = {};
    // Padding is added even when the data fills its blocks: 5 bytes become 8, but 8 become 16 and
    // 15 become 16. Without that, the last data byte could not be told from a padding count.
    for (size_t length : {size_t(0), size_t(5), size_t(8), size_t(15)}) {
        const std::vector<uint8_t> cipher = blowfish.Encrypt(data, length);
        EXPECT_EQ(cipher.size(), (length / 8 + 1) * 8) << length;
        EXPECT_EQ(blowfish.Decrypt(cipher.data(), cipher.size()), std::vector<uint8_t>(data, data + length));
    }
    // Empty input enciphers to one block of eight padding bytes.
    std::vector<uint8_t> empty = blowfish.Encrypt(nullptr, 0);
    // DecryptBlocks leaves the padding in place, where Decrypt would strip it, so the eight bytes
    // of value 8 can be seen.
    blowfish.DecryptBlocks(empty.data(), empty.size());
    EXPECT_EQ(empty, std::vector<uint8_t>(8, 8));
}

TEST(Blowfish, BadPaddingGivesEmptyResult)
{
    TBlowfish blowfish;
    const uint8_t key[] = {9};
    blowfish.SetKey(key, 1);
    // EncryptBlocks adds no padding, so the last bytes given here are exactly what Decrypt will
    // take for padding.
    auto encipheredBlock = [&](std::vector<uint8_t> block) {
        blowfish.EncryptBlocks(block.data(), block.size());
        return block;
    };
    // Last byte 200: more padding than data; nothing outside the input is read.
    const std::vector<uint8_t> tooLong = encipheredBlock({1, 2, 3, 4, 5, 6, 7, 200});
    EXPECT_TRUE(blowfish.Decrypt(tooLong.data(), tooLong.size()).empty());
    // A padding count runs from 1 to 8, so 0 cannot come from Encrypt and is refused.
    const std::vector<uint8_t> zero = encipheredBlock({1, 2, 3, 4, 5, 6, 7, 0});
    EXPECT_TRUE(blowfish.Decrypt(zero.data(), zero.size()).empty());
    // The last byte claims three padding bytes, but the last three are 6, 2 and 3. Checking the
    // count alone would let this block pass.
    const std::vector<uint8_t> unequal = encipheredBlock({1, 2, 3, 4, 5, 6, 2, 3});
    EXPECT_TRUE(blowfish.Decrypt(unequal.data(), unequal.size()).empty());
    const std::vector<uint8_t> good = encipheredBlock({1, 2, 3, 4, 5, 3, 3, 3});
    EXPECT_EQ(blowfish.Decrypt(good.data(), good.size()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(blowfish.Decrypt(nullptr, 0).empty());
}

TEST(Base64, EncodesWithPublishedAlphabetAndPadding)
{
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // The last row reaches the two characters that are neither letter nor digit: FB FF BF splits
    // into the 6-bit values 62, 63, 62, 63, hence "+/+/".
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"}};
    for (const Case& c : cases) {
        const int length = static_cast<int>(std::strlen(c.plain));
        char out[16] = {};
        const int written = Base64Encode(out, reinterpret_cast<const uint8_t*>(c.plain), length);
        EXPECT_EQ(std::string(out, written), c.encoded);
        // The announced length has to match what was written, with no terminator counted; the
        // string above is therefore built from the count.
        EXPECT_EQ(static_cast<size_t>(written), Base64EncodedLength(length));
        uint8_t back[16] = {};
        const int decoded = Base64Decode(back, c.encoded, written);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), decoded), c.plain);
    }
}

TEST(Base64, DecodesShortGroupsAndSkipsWhiteSpace)
{
    struct Case {
        const char* text;
        const char* plain;
    };
    // A text whose length is not a multiple of 4 is read as if padded with '='.
    const Case cases[] = {{"Zm8", "fo"}, {"Zg", "f"}, {"Zm9v\r\nYmFy\n", "foobar"}, {" Zm 9v\tYg ==", "foob"}};
    for (const Case& c : cases) {
        const int length = static_cast<int>(std::strlen(c.text));
        // The capacity is worked out from the raw text length, white space included, so it may
        // exceed the result. Only the returned count says how many bytes are valid.
        std::vector<uint8_t> out(Base64DecodedCapacity(length));
        const int decoded = Base64Decode(out.data(), c.text, length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), decoded), c.plain) << c.text;
    }
}

TEST(StringCipher, EncryptAsksForSizeThenWrites)
{
    const TStringCipher cipher(kTestKeyText);
    ASSERT_TRUE(cipher.IsKeyed());
    const char plain[] = "hello";
    // Five bytes pad to one block: 12 base64 characters and the terminator.
    EXPECT_EQ(cipher.Encrypt(plain, 5, nullptr, 0, true), 13);
    // Filled with a known character to show that a buffer too small for the 13 bytes is left
    // untouched, not partly written.
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(cipher.Encrypt(plain, 5, small, sizeof small, true), 13);
    EXPECT_EQ(std::string(small, sizeof small), std::string(8, 'x'));
    char text[13];
    EXPECT_EQ(cipher.Encrypt(plain, 5, text, sizeof text, true), 0);
    EXPECT_EQ(std::strlen(text), 12u);
    // The binary form is the one padded block, without base64 or a terminator.
    EXPECT_EQ(cipher.Encrypt(plain, 5, nullptr, 0, false), 8);
}

TEST(StringCipher, RoundTripsInBothForms)
{
    const TStringCipher cipher(kTestKeyText);
    const std::string plain = "<?xml version=\"1.0\"?>\n<score guid=\"0123\">\0 binary \xff tail";
    for (bool asText : {false, true}) {
        const int length = static_cast<int>(plain.size());
        std::vector<char> cipherText(cipher.Encrypt(plain.data(), length, nullptr, 0, asText));
        ASSERT_EQ(cipher.Encrypt(plain.data(), length, cipherText.data(), static_cast<int>(cipherText.size()), asText), 0);
        // In text form the size includes the terminator, which is not part of the cipher text and
        // must not be passed to Decrypt.
        const int cipherLength = static_cast<int>(cipherText.size()) - (asText ? 1 : 0);
        const int needed = cipher.Decrypt(cipherText.data(), cipherLength, nullptr, 0, asText);
        // The size reported for deciphering is the exact plain length, not the padded one, so the
        // buffer needs no trimming afterwards.
        ASSERT_EQ(needed, length);
        std::vector<char> back(needed);
        EXPECT_EQ(cipher.Decrypt(cipherText.data(), cipherLength, back.data(), needed, asText), 0);
        EXPECT_EQ(std::string(back.data(), back.size()), plain);
    }
}

TEST(StringCipher, DecryptStringStopsAtZeroAndFailsSoftly)
{
    const TStringCipher cipher(kTestKeyText);
    const char plain[] = "layout\0hidden";
    char text[64];
    // Leaving out the literal's own terminator gives 13 bytes, which pad to 16 and become 24
    // characters plus a terminator. The zero inside is enciphered like any other byte; it is
    // DecryptString that ends there.
    ASSERT_EQ(cipher.Encrypt(plain, sizeof plain - 1, text, sizeof text, true), 0);
    EXPECT_STREQ(cipher.DecryptString(text).CStr(), "layout");
    EXPECT_STREQ(cipher.DecryptString("").CStr(), "");
    EXPECT_STREQ(cipher.DecryptString(nullptr).CStr(), "");
    // A wrong key or damaged text gives nothing rather than garbage (the padding no longer checks).
    const TStringCipher other("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_STREQ(other.DecryptString(text).CStr(), "");
    EXPECT_STREQ(cipher.DecryptString("not base64 at all!").CStr(), "");
}

TEST(StringCipher, KeyTextThatDecodesToABadLengthIsRefused)
{
    const char plain[] = "abc";
    // 76 characters decode to 57 bytes; the empty text to none.
    const std::string tooLong(76, 'A');
    for (const char* key : {"", tooLong.c_str()}) {
        const TStringCipher cipher(key);
        EXPECT_FALSE(cipher.IsKeyed());
        // 0 is also what a successful write returns, so IsKeyed is the clear sign of a refused
        // key. For a keyed cipher this size query would give 13.
        EXPECT_EQ(cipher.Encrypt(plain, 3, nullptr, 0, true), 0);
        EXPECT_EQ(cipher.Decrypt("Zm9vYmFy", 8, nullptr, 0, true), 0);
    }
}

} // namespace
