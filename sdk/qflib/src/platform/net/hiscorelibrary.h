// The outside high-score library, used in place of the network when it loads with all seven
// entry points. Loaded only by absolute path from the given folder.
#pragma once
#include "hiscoreservlet.h"

#include <string>

class THiscoreLibrary {
public:
    THiscoreLibrary() = default;
    // Frees the server (when one was made) and unloads the library.
    ~THiscoreLibrary();

    THiscoreLibrary(const THiscoreLibrary&) = delete;
    THiscoreLibrary& operator=(const THiscoreLibrary&) = delete;

    // Loads folder + the library's file name; makes its server at once. False (nothing kept)
    // when it is missing or lacks an entry point.
    bool Load(const std::string& folder);
    bool IsLoaded() const { return mLibrary != nullptr; }

    void RequestCategoryInformation(const char* game) const;
    void RequestScores(const char* game, const char* category, const char* tableId, const char* userName) const;
    void SubmitScore(const char* game, const char* category, const char* name, const char* password,
                     const char* guid, const char* ver, const char* data, int score, const char* keyText) const;
    int GetStatus() const;
    // The answer text; "" when the library gives none.
    const char* GetContents() const;

private:
    void* mLibrary = nullptr;
    void* mServer = nullptr;
    HiscoreServerCreateLocalServerFn mCreate = nullptr;
    HiscoreServerRequestCategoryInformationFn mRequestCategories = nullptr;
    HiscoreServerRequestScoresFn mRequestScores = nullptr;
    HiscoreServerSubmitScoreFn mSubmit = nullptr;
    HiscoreServerGetStatusFn mGetStatus = nullptr;
    HiscoreServerGetContentsFn mGetContents = nullptr;
    HiscoreServerFreeLocalServerFn mFree = nullptr;
};
