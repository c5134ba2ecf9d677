// Driver for fuzz targets when libFuzzer is not available (gcc builds): replays every file of
// the folders or files named on the command line, then with --random N feeds N pseudo-random
// inputs, some of them mutations of the replayed files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Loads all seeds into memory, runs each once unchanged, then makes the random inputs: odd rounds
// edit a copy of a seed, even rounds, or all rounds when there are no seeds, use fresh bytes. The
// generator starts from a fixed state, so the same seeds in the same order give the same inputs
// again. The target's result is ignored, so a failure shows only as a crash of the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    // A path that can't be opened yields an empty vector, which still runs as an empty input.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint32_t gState = 12345;
uint32_t Next()
{
    gState = gState * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so eight are dropped, leaving
    // values below 2^24.
    return gState >> 8;
}

} // namespace

int main(int argc, char** argv)
{
    long randomCount = 0;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
            randomCount = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    seeds.push_back(ReadFile(entry.path()));
        } else {
            seeds.push_back(ReadFile(path));
        }
    }
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());

    std::vector<uint8_t> input;
    for (long i = 0; i < randomCount; ++i) {
        if (!seeds.empty() && (i & 1)) {
            input = seeds[Next() % seeds.size()];
            const uint32_t edits = 1 + Next() % 8;
            // A cut can leave nothing, and the remainders by input.size() below would then divide
            // by zero, so editing stops there.
            for (uint32_t e = 0; e < edits && !input.empty(); ++e) {
                switch (Next() % 3) {
                case 0: input[Next() % input.size()] = static_cast<uint8_t>(Next()); break;
                // Only shortens or keeps the input: 10 bytes become 0 to 10.
                case 1: input.resize(Next() % (input.size() + 1)); break;
                default: input.insert(input.begin() + Next() % input.size(), static_cast<uint8_t>(Next())); break;
                }
            }
        } else {
            input.resize(Next() % 4096);
            for (auto& byte : input)
                byte = static_cast<uint8_t>(Next());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}
