// A fresh folder under the system's temporary folder, removed with its contents at the end.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TTempFolder {
public:
    TTempFolder()
    {
        static int serial = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("qfnet-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The folder with a trailing '/'.
    std::string Path() const { return mPath.string() + "/"; }

    void Write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(mPath / name, std::ios::binary) << contents;
    }

private:
    std::filesystem::path mPath;
};
