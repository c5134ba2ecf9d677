/*
 * Turns a data file's name into its deciphered text. A reader gets its key once, at construction,
 * and keeps the key text beside the cipher made from it. Read has several ways to fail, and each
 * of them ends in an empty string, so callers have one case to handle. ReadDocument adds a trial
 * parse on top of Read.
 */
#include "data/datafiles.h"

#include "datakey.h"
#include "debug.h"
#include "sys/file.h"
#include "xml.h"
#include "sys/path.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

TDataFiles::TDataFiles() : TDataFiles("")
{
}

// The cipher is made from mKeyText, so mKeyText must stay declared before mCipher: members are
// initialised in declaration order.
TDataFiles::TDataFiles(const char* keyText) : mKeyText(keyText ? keyText : ""), mCipher(mKeyText.CStr())
{
}

TDataFiles TDataFiles::FromSettings(const char* programFolder, const char* userFolder)
{
    return TDataFiles(LoadDataKeyText(programFolder, userFolder).CStr());
}

TString TDataFiles::Read(const char* name) const
{
    if (!name || !*name)
        return TString();
    // The reader made to read nothing stays silent; one whose key was refused says so.
    if (!mCipher.IsKeyed()) {
        if (!mKeyText.IsEmpty())
            DebugLog("Data file %s: the data key does not key the cipher; read as empty", name);
        return TString();
    }
    std::string text;
    if (!sys::ReadTextFile(sys::NativePath(name), text)) {
        DebugLog("Data file %s: cannot be read (missing?); read as empty", name);
        return TString();
    }
    if (text.empty()) {
        DebugLog("Data file %s: is empty; read as empty", name);
        return TString();
    }
    std::vector<uint8_t> plain;
    // The size test comes first, so the cast to int is made only for lengths within
    // kMaxStringCipherBytes.
    if (text.size() > static_cast<size_t>(kMaxStringCipherBytes) || !mCipher.DecryptChecked(text.data(), static_cast<int>(text.size()), true, plain)) {
        DebugLog("Data file %s: does not decipher (damaged, or not made with this data key); read as empty", name);
        return TString();
    }
    // Like the cipher's own text form: the plain text ends at its first zero byte.
    const auto zero = std::find(plain.begin(), plain.end(), uint8_t{0});
    return TString(reinterpret_cast<const char*>(plain.data()), static_cast<int>(zero - plain.begin()));
}

TString TDataFiles::ReadDocument(const char* name, const char* rootElement) const
{
    TString text = Read(name);
    if (text.IsEmpty())
        return text;  // Read said why
    TXmlNode document;
    // The trial parse only decides whether to log. The text is returned either way, and the caller
    // parses it again.
    if (!document.ParseString(text.CStr()) || document.FindChild(TString(rootElement)) == nullptr)
        DebugLog("Data file %s: holds no <%s> element (damaged?); its defaults stand", name, rootElement);
    return text;
}
