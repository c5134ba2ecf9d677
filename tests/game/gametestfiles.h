// A scratch folder that becomes the current folder for one test, with data files enciphered with
// a key of its own, and the reader that deciphers them.
#pragma once
#include "stringcipher.h"

#include "data/datafiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

class TScratchFolder {
public:
    TScratchFolder()
    {
        mPrevious = std::filesystem::current_path();
        // The process id keeps tests that run side by side apart (heap addresses repeat across
        // processes under the sanitizers).
        mFolder = std::filesystem::temp_directory_path() /
                  ("quorvel_game_" + std::to_string(::getpid()) + "_" + std::to_string(++Serial()));
        std::filesystem::create_directories(mFolder);
        std::filesystem::current_path(mFolder);
    }
    ~TScratchFolder()
    {
        std::filesystem::current_path(mPrevious);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // Writes bytes as they stand.
    void WriteRaw(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = mFolder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Writes the base64 cipher text of plain with the folder's key.
    void WriteEnciphered(const std::string& name, const std::string& plain) { WriteRaw(name, Encipher(plain)); }
    // Reads the folder's data files.
    const TDataFiles& Files() const { return mFiles; }

    // The base64 cipher text of plain with keyText (by default the folder's key).
    static std::string Encipher(const std::string& plain, const char* keyText = kKeyText)
    {
        const TStringCipher cipher(keyText);
        const int size = cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, true);
        std::vector<char> out(size);
        cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data(), size, true);
        return std::string(out.data());
    }

    static constexpr char kKeyText[] = "c2NyYXRjaCBmb2xkZXIga2V5";  // "scratch folder key"

private:
    static int& Serial()
    {
        static int serial = 0;
        return serial;
    }

    std::filesystem::path mPrevious;
    std::filesystem::path mFolder;
    TDataFiles mFiles{kKeyText};
};
