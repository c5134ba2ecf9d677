/*
 * Sets up what the control's tests run against: a temporary folder holding a game program, a page
 * that collects scripts, and a control told to start that program. A test makes the folder, puts
 * in a script or the test game, then hands the folder to MakeControl. PumpUntil drives the control
 * from the test's own thread, and the Read functions load files left behind by a run.
 */
#include "fixtures.h"

#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>

namespace ctltest {

TGameFolder::TGameFolder()
{
    char pattern[] = "/tmp/quorvelctl-test-XXXXXX";
    if (mkdtemp(pattern))
        mRoot = pattern;
    fs::create_directories(GameFolder());
}

TGameFolder::~TGameFolder()
{
    std::error_code ignored;
    fs::remove_all(mRoot, ignored);
}

void TGameFolder::UseScript(const std::string& body) const
{
    // UseTestGame leaves a link here. Without the removal, the write would follow it and overwrite
    // the test game itself.
    fs::remove(GameProgram());
    std::ofstream(GameProgram()) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(GameProgram(), fs::perms::owner_all);
}

void TGameFolder::UseTestGame() const
{
    fs::remove(GameProgram());
    fs::create_symlink(QF_TEST_GAME, GameProgram());
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<TRecord> ReadRecords(const fs::path& path)
{
    const std::string bytes = ReadText(path);
    std::vector<TRecord> records;
    // An incomplete record at the end of the file is left out.
    for (std::size_t at = 0; at + hostwire::kRecordSize <= bytes.size(); at += hostwire::kRecordSize)
        records.push_back(hostwire::DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    return records;
}

TTestPage::TTestPage()
    : mSite(com::TComPtr<pagehost::TPageSite>::Attach(
          new pagehost::TPageSite([this](const std::string& code) { mScripts.push_back(code); })))
{
}

TControlPtr MakeControl(const TGameFolder& folder, int stopTimeoutMs)
{
    quorvelctl::TLaunchSettings settings{folder.GameProgram().string(), stopTimeoutMs};
    return TControlPtr::Attach(new quorvelctl::CQuillfenQuorvelControl(settings));
}

bool PumpUntil(quorvelctl::CQuillfenQuorvelControl& control, const std::function<bool()>& done, int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        control.DispatchMessages();
        if (done())
            return true;
        pollfd fd{control.GetWaitFd(), POLLIN, 0};
        // The wait is at most 20 ms because the condition may depend on something that does not
        // wake this descriptor, such as a file.
        poll(&fd, 1, 20);
    }
    return false;
}

} // namespace ctltest
