// Deciphering any input in both forms, and base64 decoding, never reads or writes out of bounds.
#include "stringcipher.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TStringCipher cipher("5Za+UTJlg7cJPePNVYPNR1pY5KswDIPgXAmun1zFPaTr0Byd/sfS9KO7");
    const int length = static_cast<int>(size);
    for (bool fromText : {false, true}) {
        const int needed = cipher.Decrypt(data, length, nullptr, 0, fromText);
        if (needed < 0 || needed > length)
            __builtin_trap();
        std::vector<uint8_t> out(static_cast<size_t>(needed));
        if (needed > 0 && cipher.Decrypt(data, length, out.data(), needed, fromText) != 0)
            __builtin_trap();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TString plain = cipher.DecryptString(text.c_str());
    std::vector<uint8_t> decoded(Base64DecodedCapacity(size));
    const int written = Base64Decode(decoded.data(), text.data(), length);
    if (written < 0 || static_cast<size_t>(written) > decoded.size())
        __builtin_trap();
    // A key from the input: refused or taken, never out of bounds.
    const TStringCipher keyed(text.c_str());
    return plain.Length() > length ? 1 : 0;
}
