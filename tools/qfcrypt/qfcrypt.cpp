// qfcrypt enc|dec KEYTEXT < INPUT > OUTPUT
// Enciphers a file into the data-file form (base64 cipher text) or deciphers one back.
// Exit codes: 0 done, 1 undecipherable input, 2 bad key or usage, 3 input or output failure.
#include "datakey.h"
#include "stringcipher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitUndecipherable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIo = 3;

bool ReadAll(FILE* in, std::string& out)
{
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        out.append(chunk, got);
    return !std::ferror(in);
}

bool WriteAll(FILE* out, const void* data, size_t length)
{
    return std::fwrite(data, 1, length, out) == length && std::fflush(out) == 0;
}

int Usage()
{
    std::fputs("usage: qfcrypt enc|dec KEYTEXT < INPUT > OUTPUT\n", stderr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const bool encipher = std::strcmp(argv[1], "enc") == 0;
    if (!encipher && std::strcmp(argv[1], "dec") != 0)
        return Usage();
    if (!IsValidKeyText(argv[2])) {
        std::fputs("qfcrypt: the key text is not base64 of 1 to 56 bytes\n", stderr);
        return kExitUsage;
    }
    const TStringCipher cipher(argv[2]);
    std::string input;
    if (!ReadAll(stdin, input)) {
        std::fputs("qfcrypt: cannot read the input\n", stderr);
        return kExitIo;
    }
    if (encipher) {
        const int length = static_cast<int>(input.size());
        std::vector<char> text(cipher.Encrypt(input.data(), length, nullptr, 0, true));
        cipher.Encrypt(input.data(), length, text.data(), static_cast<int>(text.size()), true);
        // The zero byte is not part of the file.
        if (!WriteAll(stdout, text.data(), text.size() - 1))
            return kExitIo;
        return 0;
    }
    std::vector<uint8_t> plain;
    if (!cipher.DecryptChecked(input.data(), static_cast<int>(input.size()), true, plain)) {
        std::fputs("qfcrypt: the input does not decipher with this key\n", stderr);
        return kExitUndecipherable;
    }
    if (!WriteAll(stdout, plain.data(), plain.size()))
        return kExitIo;
    return 0;
}
