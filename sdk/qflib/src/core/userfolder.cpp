// The user data folder: $XDG_DATA_HOME (else ~/.local/share) + Quillfen/<game>/, made on demand.
#include "userfolder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sys/file.h"
#include "sys/folders.h"

namespace {
constexpr const char* kDataFolderName = "Quillfen/";
} // namespace

int GetUserDataFolder(bool allUsers, const char* gameName, char* buffer, int bufferSize)
{
    if (gameName == nullptr || buffer == nullptr) return -1;
    // There is no folder shared by all users that a game may write; the caller falls back.
    if (allUsers) return -1;
    std::string base = sys::UserDataHome();
    if (base.empty()) return -1;
    for (size_t slash = base.find('/', 1); slash != std::string::npos; slash = base.find('/', slash + 1)) {
        sys::MakeFolder(base.substr(0, slash));
    }
    if (!sys::MakeFolder(base)) return -1;
    if (base.back() != '/') base += '/';
    int needed = static_cast<int>(base.size() + std::strlen(kDataFolderName) + std::strlen(gameName) + 1);
    if (bufferSize < needed + 1) return needed;
    std::string folder = base + kDataFolderName;
    sys::MakeFolder(folder);
    folder += gameName;
    sys::MakeFolder(folder);
    folder += '/';
    std::snprintf(buffer, static_cast<size_t>(bufferSize), "%s", folder.c_str());
    return 0;
}
