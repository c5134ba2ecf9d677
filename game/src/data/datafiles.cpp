#include "data/datafiles.h"

#include "datakey.h"
#include "sys/file.h"
#include "sys/path.h"

#include <string>

TDataFiles::TDataFiles() : TDataFiles("")
{
}

TDataFiles::TDataFiles(const char* keyText) : mKeyText(keyText ? keyText : ""), mCipher(mKeyText.CStr())
{
}

TDataFiles TDataFiles::FromSettings(const char* programFolder, const char* userFolder)
{
    return TDataFiles(LoadDataKeyText(programFolder, userFolder).CStr());
}

TString TDataFiles::Read(const char* name) const
{
    if (!name || !*name || !mCipher.IsKeyed())
        return TString();
    std::string text;
    if (!sys::ReadTextFile(sys::NativePath(name), text) || text.empty())
        return TString();
    return mCipher.DecryptString(text.c_str());
}
