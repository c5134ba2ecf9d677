// Input: relaycopy's arguments separated by NUL bytes. The parsed pieces put together give the
// joined text back; then the replacement runs with the source and target placed inside a
// scratch folder (paths with ".." are not run, so nothing outside it is touched). Every refusal
// and failure leaves the folder as it was; success leaves a folder at TARGET/NAME.
#include "fuzzinput.h"
#include "relaycopy.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HasParentStep(const std::string& path)
{
    for (size_t start = 0;;) {
        const size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// The scratch tree: a new game in src, an old game folder and a plain file in target.
void MakeTree(const fs::path& root)
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "src" / "game");
    fs::create_directories(root / "target" / "old");
    std::ofstream(root / "src" / "game" / "new") << "new";
    std::ofstream(root / "target" / "old" / "keep") << "old";
    std::ofstream(root / "target" / "file") << "file";
}

// Every entry below root with its kind and size, so a changed tree shows.
std::set<std::string> Listing(const fs::path& root)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = entry.symlink_status();
        std::string line = entry.path().lexically_relative(root).string() + ":" +
                           std::to_string(static_cast<int>(status.type()));
        if (status.type() == fs::file_type::regular)
            line += ":" + std::to_string(entry.file_size());
        entries.insert(line);
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces = FuzzArguments(data, size);
    pieces.insert(pieces.begin(), "relaycopy");
    std::vector<const char*> argv;
    for (const std::string& piece : pieces)
        argv.push_back(piece.c_str());
    const std::string text = relaycopy::JoinArguments(static_cast<int>(argv.size()), argv.data());

    relaycopy::TRelayArgs args;
    if (!relaycopy::ParseCommandLine(text, args))
        return 0;
    if (args.mName.find(' ') != std::string::npos || args.mSource.find(' ') != std::string::npos ||
        args.mName + " " + args.mSource + " " + args.mTarget != text)
        __builtin_trap();
    if (HasParentStep(args.mSource) || HasParentStep(args.mTarget))
        return 0;

    const fs::path root = fs::path(FuzzFolder()) / "tree";
    MakeTree(root);
    const std::set<std::string> before = Listing(root);
    relaycopy::TRelayArgs placed = args;
    placed.mSource = root.string() + "/" + args.mSource;
    placed.mTarget = root.string() + "/" + args.mTarget;
    const int result = relaycopy::ReplaceGameFolder(placed);
    if (result == relaycopy::kExitOk || result == relaycopy::kExitCleanupFailed) {
        const fs::path moved = fs::path(placed.mTarget) / args.mName;
        if (!fs::is_directory(fs::symlink_status(moved)) || !fs::exists(moved / "new"))
            __builtin_trap();
    } else if (Listing(root) != before) {
        __builtin_trap();
    }
    return 0;
}
