// Input: program arguments separated by NUL bytes. Joined into one command line they split back
// into the same arguments (less the quotes a token cannot carry); the engine's options and the
// game's option search then read that line, and the raw input as a line of its own.
#include "app/portalbuild.h"
#include "commandline.h"
#include "debug.h"
#include "fuzzinput.h"
#include "platform/platformdata.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kSearches[] = {"-anon 1", "-anon 2", "-orvex", "-kintra", "", " ", "\"\"", "-url= x"};

void SearchOptions(const char* line)
{
    const TEngineOptions options = ParseEngineOptions(line);
    const std::vector<std::string> tokens = SplitCommandLine(line);
    const bool window = std::any_of(tokens.begin(), tokens.end(),
                                    [](const std::string& token) { return token.rfind("-wnd=", 0) == 0; });
    if (options.parentWindow != 0 && !window)
        __builtin_trap();

    SetGameCommandLine(line);
    for (const char* search : kSearches)
        (void)CommandLineHas(search);
    std::string url;
    (void)CommandLineUrl(&url);
    const int mode = HiscoreModeFromCommandLine(0);
    if (mode < 0 || mode > 2)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool logged = (StartLog((FuzzFolder() + "log").c_str()), true);
    (void)logged;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = FuzzArguments(data, size);
    std::vector<const char*> argv;
    std::vector<std::string> expected;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
        std::string clean = argument;
        clean.erase(std::remove(clean.begin(), clean.end(), '"'), clean.end());
        expected.push_back(clean);
    }
    const std::string line = JoinCommandLine(static_cast<int>(argv.size()), argv.data());
    if (SplitCommandLine(line.c_str()) != expected)
        __builtin_trap();

    SearchOptions(line.c_str());
    SearchOptions(input.c_str());
    return 0;
}
