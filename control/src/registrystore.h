// A small file-based registry: keys (paths with backslashes) holding named text values.
#pragma once

#include <map>
#include <string>

namespace quorvelctl {

class TRegistryStore {
public:
    using TValues = std::map<std::string, std::string>; // "" names the default value

    // The store's file: $XDG_CONFIG_HOME/Quillfen/registry.ini, else ~/.config/Quillfen/registry.ini.
    static std::string DefaultPath();

    explicit TRegistryStore(std::string path) : mPath(std::move(path)) {}
    // Reads the file; a missing file is an empty store. False on a read error.
    bool Load();
    // Writes the whole store (through a temporary file, so a failed write keeps the old one).
    bool Save() const;

    // Makes the key exist (with its parent keys implied by its path).
    void CreateKey(const std::string& key);
    void SetValue(const std::string& key, const std::string& name, const std::string& value);
    // Removes the key and every key below it.
    void DeleteTree(const std::string& key);
    // True for a key that was created or holds a value.
    bool HasKey(const std::string& key) const { return mKeys.count(key) != 0; }
    // The value, or empty when it is missing.
    std::string Value(const std::string& key, const std::string& name) const;

private:
    std::string mPath;
    std::map<std::string, TValues> mKeys;
};

} // namespace quorvelctl
