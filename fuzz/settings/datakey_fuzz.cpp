// Arbitrary bytes as quorvel.cfg in the user's and the program's folder: the key in force is
// always one the cipher takes, and a setting read back has no blanks at its ends.
#include "datakey.h"
#include "debug.h"
#include "fuzzinput.h"
#include "stringcipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folders = [] {
        unsetenv(kDataKeyEnvironment);
        StartLog((FuzzFolder() + "log").c_str());
        std::filesystem::create_directories(FuzzFolder() + "user");
        return FuzzFolder();
    }();
    const std::string path = WriteFuzzFile(kSettingsFileName, data, size);
    WriteFuzzFile(std::string("user/") + kSettingsFileName, data, size);

    TString value;
    if (ReadSetting(path.c_str(), kDataKeySetting, value) && !value.IsEmpty()) {
        const std::string text = value.CStr();
        if (Blank(text.front()) || Blank(text.back()))
            __builtin_trap();
    }
    // The file's value or the shipped key, from either folder: always a key the cipher takes.
    const std::string user = folders + "user/";
    for (const char* program : {folders.c_str(), ""}) {
        const TString key = LoadDataKeyText(program, user.c_str());
        if (!IsValidKeyText(key.CStr()) || !TStringCipher(key.CStr()).IsKeyed())
            __builtin_trap();
    }
    // The whole input as a key text: refused or taken, never out of bounds.
    (void)IsValidKeyText(std::string(reinterpret_cast<const char*>(data), size).c_str());
    return 0;
}
