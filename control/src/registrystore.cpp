/*
 * Keeps a registry as sorted maps in memory and moves it to and from one text file as a whole.
 * Load replaces the maps with the file's content, the edits and lookups touch only the maps, and
 * nothing reaches the disk until Save rewrites the file. A caller that edits an existing store
 * therefore calls Load first, or Save would replace the old entries. Lines that Load skips are
 * gone after the next Save.
 */
#include "registrystore.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace quorvelctl {
namespace {

// Makes every folder on the way to `path`'s file.
void MakeParentFolders(const std::string& path)
{
    // Starts at 1 to pass over a root slash: "/a/b/f.ini" makes "/a", then "/a/b". Results are
    // ignored because existing folders fail too; a folder that is really missing shows up when
    // Save opens its file.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

} // namespace

std::string TRegistryStore::DefaultPath()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME. With neither usable the path is
    // empty, which Save refuses.
    if (config && config[0] == '/')
        folder = config;
    else if (const char* home = getenv("HOME"))
        folder = std::string(home) + "/.config";
    else
        return {};
    return folder + "/Quillfen/registry.ini";
}

// The file: "[key]" lines, each followed by its "name=value" lines ("@" names the default).
bool TRegistryStore::Load()
{
    mKeys.clear();
    std::ifstream in(mPath);
    // Only a file that exists but cannot be opened is an error. The maps are already empty by
    // then.
    if (!in)
        return access(mPath.c_str(), F_OK) != 0;
    std::string line;
    TValues* current = nullptr;
    while (std::getline(in, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A repeated heading continues the same key, its later values replacing earlier ones
            // of the same name. The pointer stays valid because map nodes do not move.
            current = &mKeys[line.substr(1, line.size() - 2)];
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        (*current)[name == "@" ? std::string() : name] = line.substr(equals + 1);
    }
    return true;
}

bool TRegistryStore::Save() const
{
    if (mPath.empty())
        return false;
    MakeParentFolders(mPath);
    const std::string temporary = mPath + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& [key, values] : mKeys) {
            out << '[' << key << "]\n";
            for (const auto& [name, value] : values)
                out << (name.empty() ? "@" : name) << '=' << value << '\n';
        }
        // Checked before the rename, so a failed write never replaces the old file. The block's
        // end closes the stream first.
        if (!out.flush())
            return false;
    }
    return rename(temporary.c_str(), mPath.c_str()) == 0;
}

void TRegistryStore::CreateKey(const std::string& key)
{
    // Indexing inserts an empty key when absent and leaves an existing key's values alone.
    mKeys[key];
}

void TRegistryStore::SetValue(const std::string& key, const std::string& name, const std::string& value)
{
    mKeys[key][name] = value;
}

void TRegistryStore::DeleteTree(const std::string& key)
{
    // The trailing backslash keeps siblings: deleting "A\B" takes "A\B\C" but not "A\BC".
    const std::string below = key + "\\";
    for (auto it = mKeys.begin(); it != mKeys.end();) {
        if (it->first == key || it->first.compare(0, below.size(), below) == 0)
            it = mKeys.erase(it);
        else
            ++it;
    }
}

std::string TRegistryStore::Value(const std::string& key, const std::string& name) const
{
    // Uses find because indexing would insert the missing key.
    const auto keyIt = mKeys.find(key);
    if (keyIt == mKeys.end())
        return {};
    const auto valueIt = keyIt->second.find(name);
    return valueIt == keyIt->second.end() ? std::string() : valueIt->second;
}

} // namespace quorvelctl
