// The game's data files: read from the current folder and deciphered with the data key. The key is
// a setting (see datakey.h) read once, when the reader is made at start-up.
#pragma once
#include "stringcipher.h"
#include "tstring.h"

class TDataFiles {
public:
    // Reads nothing: every file reads as "" (for parsers fed their text directly).
    TDataFiles();
    // Deciphers with that key text; one that does not key the cipher reads nothing.
    explicit TDataFiles(const char* keyText);
    // The key in force for these folders ('/'-ended or empty) and the environment, read now.
    static TDataFiles FromSettings(const char* programFolder, const char* userFolder);

    // The key text (the high-score client signs with it). Never log it.
    const TString& GetKeyText() const { return mKeyText; }
    // The deciphered content of a data file (path relative to the current folder, either separator);
    // "" when the file is missing, empty or does not decipher, each logged with the file's name.
    TString Read(const char* name) const;
    // As Read, for an XML document whose top element is rootElement; a text that holds no such
    // element (damaged, or not this file) is logged with the file's name, so its reader's
    // defaults never stand in unannounced.
    TString ReadDocument(const char* name, const char* rootElement) const;

private:
    TString mKeyText;
    TStringCipher mCipher;
};
