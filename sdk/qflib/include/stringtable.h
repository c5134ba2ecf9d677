// Labels to display texts from assets/strings.xml. Known gap: Load only checks that the file
// can be read; entries and look-ups come with the string table proper.
#pragma once

class TStringTable {
public:
    TStringTable() = default;
    virtual ~TStringTable() = default;
    // Empties the table; false when the file cannot be opened for reading.
    bool Load(const char* path);
};
