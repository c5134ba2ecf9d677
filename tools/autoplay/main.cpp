// autoplay: plays the shipped game headless from its run folder (beside the program), as a
// careful player would, on a clock of its own. See options.h for the command line and
// report.h for what it prints.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform.h"
#include "sys/backends.h"

#include "app/gamemain.h"

#include "autoplayer.h"
#include "options.h"
#include "playclock.h"

int main(int argc, char** argv)
{
    TAutoplayOptions options;
    std::string error;
    if (!ParseAutoplayOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "autoplay: %s\nusage: autoplay --career R | --endless easy|medium|hard | --minutes M "
                             "[--seed S] [--memory] [--trace]\n", error.c_str());
        return 2;
    }
    // Headless whatever the caller's environment, with a user folder of its own: its log, high
    // scores and instance lock never meet a player's game or another auto-player.
    setenv(sys::kBackendsVariable, sys::kMemoryBackends, 1);
    std::error_code ignored;
    std::string pattern = (std::filesystem::temp_directory_path(ignored) / "autoplay-XXXXXX").string();
    const char* home = mkdtemp(pattern.data());
    if (home == nullptr) {
        std::perror("autoplay: no scratch folder");
        return 1;
    }
    setenv("XDG_DATA_HOME", home, 1);
    setenv("XDG_RUNTIME_DIR", home, 1);

    playclock::Install();
    int result = 0;
    {
        TAutoPlayer player(options);
        SetGameLoopDriver(&player);
        do {
            EngineMain(nullptr, nullptr, "", 0, &GameMain, false);
        } while (player.BeginAnotherRun());
        SetGameLoopDriver(nullptr);
        result = player.ExitCode();
    }
    playclock::Uninstall();
    std::filesystem::remove_all(home, ignored);
    return result;
}
