// Arbitrary bytes as the registration file: a store reads it and writes it, and what it wrote
// reads and writes back to the same bytes; registering over it leaves the class's entries in
// place, unregistering takes them out.
#include "fuzzinput.h"
#include "quorvelctl.h"
#include "registrystore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the file and writes it back; the text written.
std::string Rewrite(const std::string& path)
{
    quorvelctl::TRegistryStore store(path);
    if (!store.Load() || !store.Save())
        __builtin_trap();
    return FileText(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string registered = [] {
        setenv("XDG_CONFIG_HOME", (FuzzFolder() + "config").c_str(), 1);
        std::filesystem::create_directories(FuzzFolder() + "config/Quillfen");
        return quorvelctl::TRegistryStore::DefaultPath();
    }();
    static const std::string classKey = "CLSID\\" + com::GuidToString(quorvelctl::CLSID_QuillfenQuorvelControl);

    const std::string path = WriteFuzzFile("registry.ini", data, size);
    const std::string once = Rewrite(path);
    if (Rewrite(path) != once)
        __builtin_trap();

    WriteFuzzFile("config/Quillfen/registry.ini", data, size);
    if (DllRegisterServer() != com::S_OK)
        __builtin_trap();
    quorvelctl::TRegistryStore store(registered);
    if (!store.Load() || store.Value(classKey + "\\InprocServer32", "ThreadingModel") != "apartment")
        __builtin_trap();
    if (DllUnregisterServer() != com::S_OK || !store.Load() || store.HasKey(classKey))
        __builtin_trap();
    return 0;
}
