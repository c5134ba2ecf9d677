/*
 * Finds the text of the data key by trying sources in a fixed order: an environment variable, the
 * settings file in the user folder, the one in the program folder, and last the built-in text. A
 * candidate from outside must pass the same validity check, and one that fails is logged and
 * passed over, so a bad setting does not end the search. Settings are lines of name=value, and the
 * first line with the wanted name decides.
 */
#include "datakey.h"

#include "debug.h"
#include "stringcipher.h"
#include "sys/file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The key the shipped data files are enciphered with; config/quorvel.cfg carries the same text.
constexpr char kShippedDataKeyText[] = "5Za+UTJlg7cJPePNVYPNR1pY5KswDIPgXAmun1zFPaTr0Byd/sfS9KO7";

// 56 bytes make 19 base64 groups of four, 76 characters, so four are to spare.
constexpr size_t kMaxKeyTextLength = 80;  // 56 bytes in base64 with room for blanks

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool TakeFromFile(const char* folder, TString& key)
{
    if (!folder || !*folder)
        return false;
    // Joined as they are: the separator must come from one of the two parts.
    const std::string path = std::string(folder) + kSettingsFileName;
    TString value;
    if (!ReadSetting(path.c_str(), kDataKeySetting, value))
        return false;
    if (!IsValidKeyText(value.CStr())) {
        DebugLog("Setting %s in %s is not a valid key; ignored", kDataKeySetting, path.c_str());
        return false;
    }
    key = value;
    return true;
}

} // namespace

bool IsValidKeyText(const char* text)
{
    if (!text)
        return false;
    const size_t length = std::strlen(text);
    if (length == 0 || length > kMaxKeyTextLength)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char ch = text[i];
        const bool inAlphabet = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                                ch == '+' || ch == '/' || ch == '=';
        if (!inAlphabet)
            return false;
    }
    // The right characters are not enough: the cipher must also take the text as a key.
    return TStringCipher(text).IsKeyed();
}

bool ReadSetting(const char* path, const char* name, TString& value)
{
    std::string text;
    if (!path || !name || !sys::ReadTextFile(path, text))
        return false;
    size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline runs to the end of the text; at then becomes size + 1 and
        // the loop ends.
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first '=' splits the line, so a value may hold more of them: "name=ab==" gives
        // "ab==".
        const size_t equals = line.find('=');
        if (equals == std::string::npos || Trim(line.substr(0, equals)) != name)
            continue;
        // The value ends at a NUL byte (the text it becomes does), then loses its blanks.
        const std::string raw = line.substr(equals + 1);
        value = Trim(raw.substr(0, raw.find('\0'))).c_str();
        return true;
    }
    return false;
}

TString LoadDataKeyText(const char* programFolder, const char* userFolder)
{
    const char* environment = std::getenv(kDataKeyEnvironment);
    if (environment && *environment) {
        if (IsValidKeyText(environment))
            return TString(environment);
        DebugLog("%s is not a valid key; ignored", kDataKeyEnvironment);
    }
    TString key;
    if (TakeFromFile(userFolder, key) || TakeFromFile(programFolder, key))
        return key;
    return TString(kShippedDataKeyText);
}
