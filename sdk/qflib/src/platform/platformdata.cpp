// The platform data: folders, the single-instance lock and the file lookup of the platform.
#include "platform/platformdata.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "asset.h"
#include "qfbuildinfo.h"
#include "stringtable.h"
#include "sys/clock.h"
#include "sys/file.h"
#include "sys/folders.h"
#include "sys/instancelock.h"
#include "sys/path.h"
#include "sys/random.h"
#include "sys/window.h"
#include "userfolder.h"
#include "windowmanager.h"

namespace {

constexpr uint32_t kSeedMultiplier = 8627;
constexpr uint32_t kSeedModulus = 104729;
constexpr const char* kDataFolderName = "Quillfen/";
constexpr size_t kMaxLockNameLength = 160; // keeps the lock file's name well inside NAME_MAX

// The string table lives until the process ends (labels made during shutdown still reach it).
std::vector<std::unique_ptr<TStringTable>>& KeptStringTables()
{
    static std::vector<std::unique_ptr<TStringTable>> kept;
    return kept;
}

// The 64-bit FNV-1a hash: each byte is mixed in before the multiplication, and overflow simply
// wraps. Reading bytes as unsigned gives the same result whether or not plain char is signed.
uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::string LockName(const TString& instanceName)
{
    std::string name = std::string(instanceName.CStr()) + "_MUTEX";
    if (name.size() <= kMaxLockNameLength) return name;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    // The suffix is a dash and 16 hex digits, 17 characters, so 143 characters of a long name are
    // kept. The hash covers the whole name, which tells apart long paths that differ only after
    // the cut.
    return name.substr(0, kMaxLockNameLength - std::strlen(suffix)) + suffix;
}

} // namespace

// The buffer must hold kMaxPathText bytes; longer text is cut to fit and still terminated.
void CopyText(char* out, const std::string& text)
{
    std::snprintf(out, kMaxPathText, "%s", text.c_str());
}

TString& WindowClassName()
{
    static TString name;
    return name;
}

// Turns the program's path into a name without separators: "C:\Games\Chess.exe" becomes
// "cgameschess.exe". The folder is part of it, so copies in different folders count as different
// programs. Only ASCII letters are lowered, and null gives an empty name.
TString DeriveInstanceName(const char* programPath)
{
    std::string name;
    for (const char* p = programPath ? programPath : ""; *p; ++p) {
        char c = *p;
        if (c == '/' || c == '\\' || c == ':') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        name += c;
    }
    return TString(name.c_str());
}

TPlatformData::TPlatformData(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                             bool embedded)
    : mInstance(instance), mCommandLine(commandLine ? commandLine : ""), mShowCommand(showCommand), mEmbedded(embedded)
{
    (void)previousInstance;
    mWindowManager = new TWindowManager();
    // The one registry every asset joins, so the display's release and restore reach them all.
    mAssetRegistry = GetAssetRegistry();
    KeptStringTables().push_back(std::make_unique<TStringTable>());
    // The kept list owns the table and this is only a pointer to it, so the destructor must not
    // delete it. A growing list moves its unique_ptrs, not the tables, and the pointer stays good.
    mStringTable = KeptStringTables().back().get();

    CopyText(mProgramFolder, sys::ProgramFolder());
    sys::ChangeFolder(mProgramFolder);

    mInstanceName = DeriveInstanceName(sys::ProgramPath().c_str());
    // Must be set before the lock is tried, since a second instance uses this name to find the
    // first one's window.
    WindowClassName() = mInstanceName + TString("_WNDCLASS");

    // An embedded platform takes no lock, so it neither blocks another instance nor is ended by
    // one.
    if (!mEmbedded) {
        std::string folder = sys::RuntimeFolder();
        if (folder.empty()) {
            char userFolder[kMaxPathText];
            if (GetUserDataFolder(false, QF_PRODUCT_NAME, userFolder, sizeof userFolder) == 0) folder = userFolder;
        }
        sys::TInstanceLock::TOutcome outcome;
        mInstanceLock = sys::TInstanceLock::Acquire(folder, LockName(mInstanceName), &outcome);
        // Only a lock held by another process ends this one, after raising the other's window if
        // it is found. With any other outcome start-up goes on.
        if (outcome == sys::TInstanceLock::TOutcome::kHeldElsewhere) {
            sys::TWindowSystem* windows = sys::GetWindowSystem();
            sys::WindowHandle first = windows->FindWindowByClass(WindowClassName().CStr());
            if (first != sys::kNoWindow) windows->RaiseForeignWindow(first);
            std::exit(0);
        }
    }

    // Moves only the current folder, which OpenFile tries first for relative names; the assets
    // folder below stays under the program folder.
    if (!sys::EntryExists("assets") && sys::EntryExists("chess")) {
        sys::ChangeFolder(std::string(mProgramFolder) + "chess");
    }
    std::snprintf(mAssetsFolder, sizeof mAssetsFolder, "%sassets/", mProgramFolder);
    mStartTime = sys::TimeMs();
}

TPlatformData::~TPlatformData()
{
    // Cleared by hand to fix the order: the tasks go before the font cache and the cursor image,
    // whatever order the members are declared in.
    mRestoreTasks.Clear();
    mFrameTasks.Clear();
    mFontCache.Clear();
    mCursorImage.reset();
}

// Tries the name as given, relative to the current folder, and then under the assets folder. The
// caller closes the file. outPath needs room for kMaxPathText bytes; if the second attempt fails
// to open, it still holds the path that was tried.
FILE* TPlatformData::OpenFile(const char* name, char* outPath) const
{
    char ignored[kMaxPathText];
    if (outPath == nullptr) outPath = ignored;
    outPath[0] = 0;
    if (name == nullptr || name[0] == 0) return nullptr;
    if (FILE* file = std::fopen(sys::NativePath(name).c_str(), "rb")) {
        bool absolute = std::strchr(name, ':') != nullptr || name[0] == '/' || name[0] == '\\';
        int length;
        if (absolute) {
            length = std::snprintf(outPath, kMaxPathText, "%s", name);
        } else {
            std::string folder = sys::CurrentFolder();
            const char* slash = !folder.empty() && folder.back() == '/' ? "" : "/";
            length = std::snprintf(outPath, kMaxPathText, "%s%s%s", folder.c_str(), slash, name);
        }
        if (length < kMaxPathText) return file;
        std::fclose(file); // a cut path would name another file
        outPath[0] = 0;
        return nullptr;
    }
    int length = std::snprintf(outPath, kMaxPathText, "%s%s", mAssetsFolder, name);
    // snprintf returns the length the full text needs, so a value of kMaxPathText or more means
    // that the path was cut.
    if (length >= kMaxPathText) {
        outPath[0] = 0;
        return nullptr;
    }
    return std::fopen(sys::NativePath(outPath).c_str(), "rb");
}

TPlatformData* CreatePlatformData(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                                  bool embedded)
{
    // The remainder keeps the seed below 104729: a time of 1000 gives 8627000, and from that
    // 39222. Seeding comes before the construction, so random numbers drawn during it already
    // depend on the seed.
    uint32_t seed = (sys::TimeMs() * kSeedMultiplier) % kSeedModulus;
    sys::SeedRandom(seed);
    return new TPlatformData(instance, previousInstance, commandLine, showCommand, embedded);
}
