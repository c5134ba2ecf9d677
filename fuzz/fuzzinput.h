// Fuzz input in the forms readers take: files for readers that take only a path (in a folder of
// this process, so targets and their smoke runs side by side never share one; removed when the
// process ends), and program arguments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// This process's scratch folder, ending in '/'; made on first use.
inline const std::string& FuzzFolder()
{
    // Never freed: the exit handler below still needs it after static objects are gone.
    static const std::string* folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("qf-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzFolder(), ignored);
        });
        return new std::string(path.string() + "/");
    }();
    return *folder;
}

// Writes the bytes to name inside the scratch folder; returns its path.
inline std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    return path;
}

// The input as program arguments: the pieces between NUL bytes (so at least one).
inline std::vector<std::string> FuzzArguments(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (size_t start = 0;;) {
        const size_t end = input.find('\0', start);
        arguments.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return arguments;
        start = end + 1;
    }
}
