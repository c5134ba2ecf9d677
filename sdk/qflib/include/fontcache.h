// Vector fonts by file name: each font file is read once and kept until Clear.
#pragma once
#include "tstring.h"

#include <map>
#include <memory>

class TVectorFont;

class TFontCache {
public:
    static constexpr const char* kDefaultFont = "fonts\\default.mvec";  // when a named font is missing

    TFontCache();
    virtual ~TFontCache();
    TFontCache(const TFontCache&) = delete;
    TFontCache& operator=(const TFontCache&) = delete;

    // The cached font, or the file found through the platform's file lookup, or the default
    // font, cached under the requested name; null when neither opens (nothing is cached).
    TVectorFont* GetFont(const TString& name);
    // Deletes every font.
    void Clear();

private:
    std::map<TString, std::unique_ptr<TVectorFont>> mFonts;
};
