// screens OUTDIR: renders every shipped screen and dialog, and the level in its main states, as
// 800 x 600 PNG pictures named after what they show, headless on the engine's in-memory back
// ends. OUTDIR/screens.txt lists each picture with what its own screen leaves uncovered and the
// pictures and texts it cuts off, one line a picture:
//   name uncovered=N|dimmed clipped=-|kind window: why; ...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shots.h"
#include "shotstage.h"
#include "sys/backends.h"

#ifndef QF_RUNTIME_DIR
#error "QF_RUNTIME_DIR names the run-time tree"
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screens OUTDIR\n");
        return 2;
    }
    // Headless whatever the caller's environment: the fake window system and the null presenter.
    setenv(sys::kBackendsVariable, sys::kMemoryBackends, 1);
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    const std::string out = std::filesystem::absolute(argv[1]).string();
    std::vector<TShotReport> reports;
    {
        TShotStage stage(QF_RUNTIME_DIR, out);
        reports = TakeAllShots(stage);
    }
    std::ofstream list(out + "/screens.txt");
    for (const TShotReport& report : reports) {
        list << report.name << (report.dimmed ? " dimmed" : " uncovered=" + std::to_string(report.uncovered))
             << " clipped=";
        if (report.clipped.empty())
            list << "-";
        for (size_t i = 0; i < report.clipped.size(); ++i)
            list << (i ? "; " : "") << report.clipped[i];
        list << "\n";
    }
    std::printf("%zu pictures in %s\n", reports.size(), out.c_str());
    return list.good() && !reports.empty() ? 0 : 1;
}
