// Vector fonts by file name. Known gap: fonts are not loaded yet; the platform data only
// holds the cache and clears it at shutdown.
#pragma once

class TFontCache {
public:
    TFontCache() = default;
    virtual ~TFontCache() { Clear(); }
    TFontCache(const TFontCache&) = delete;
    TFontCache& operator=(const TFontCache&) = delete;
    // Deletes every font.
    void Clear() {}
};
