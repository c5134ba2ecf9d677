// The data-file key text: a setting. The environment overrides the user's settings file, which
// overrides the file beside the program; the shipped default is the key the data files use.
#pragma once
#include "tstring.h"

constexpr char kSettingsFileName[] = "quorvel.cfg";
constexpr char kDataKeySetting[] = "datakey";
constexpr char kDataKeyEnvironment[] = "QUORVEL_DATA_KEY";

// The key text in force. Folders end with '/' or are empty (skipped). Never logs the key.
TString LoadDataKeyText(const char* programFolder, const char* userFolder);

// The value of name in a settings file of "name=value" lines ('#' starts a comment line);
// false when the file or the name is missing.
bool ReadSetting(const char* path, const char* name, TString& value);

// True when text is base64 that decodes to a key the cipher takes (1 to 56 bytes).
bool IsValidKeyText(const char* text);
