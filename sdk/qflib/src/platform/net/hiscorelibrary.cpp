/*
 * Puts an outside high-score library behind ordinary methods by looking up seven exported
 * functions by name. Load fills the function pointers, keeps the library handle only when all
 * seven were found, and then makes the server object that every later call passes along. The
 * request, submit, status and contents calls go straight through those pointers without a check,
 * so Load must have returned true first. The destructor frees the server before it unloads the
 * library, because the freeing code lives in that library.
 */
#include "hiscorelibrary.h"

#include "debug.h"
#include "sys/library.h"

namespace {

template <typename T>
bool Bind(void* library, const char* name, T& function)
{
    function = reinterpret_cast<T>(sys::FindSymbol(library, name));
    return function != nullptr;
}

} // namespace

THiscoreLibrary::~THiscoreLibrary()
{
    if (!mLibrary)
        return;
    if (mServer)
        mFree(mServer);
    sys::CloseLibrary(mLibrary);
}

bool THiscoreLibrary::Load(const std::string& folder)
{
    void* library = sys::OpenLibrary(folder + sys::LibraryFileName(kHiscoreLibraryName));
    if (!library)
        return false;
    const bool complete = Bind(library, "HiscoreServer_CreateLocalServer", mCreate) &&
                          Bind(library, "HiscoreServer_RequestCategoryInformation", mRequestCategories) &&
                          Bind(library, "HiscoreServer_RequestScores", mRequestScores) &&
                          Bind(library, "HiscoreServer_SubmitScore", mSubmit) &&
                          Bind(library, "HiscoreServer_GetStatus", mGetStatus) &&
                          Bind(library, "HiscoreServer_GetContents", mGetContents) &&
                          Bind(library, "HiscoreServer_FreeLocalServer", mFree);
    // The chain of && stops at the first missing name, so some pointers may already be set here.
    // They point into a library about to be closed; mLibrary stays null, and that is what IsLoaded
    // and the destructor go by.
    if (!complete) {
        DebugLog("HiScore library lacks an entry point; the network is used");
        sys::CloseLibrary(library);
        return false;
    }
    mLibrary = library;
    mServer = mCreate();
    return true;
}

void THiscoreLibrary::RequestCategoryInformation(const char* game) const
{
    mRequestCategories(mServer, game);
}

void THiscoreLibrary::RequestScores(const char* game, const char* category, const char* tableId,
                                    const char* userName) const
{
    mRequestScores(mServer, game, category, tableId, userName);
}

void THiscoreLibrary::SubmitScore(const char* game, const char* category, const char* name, const char* password,
                                  const char* guid, const char* ver, const char* data, int score,
                                  const char* keyText) const
{
    mSubmit(mServer, game, category, name, password, guid, ver, data, score, keyText);
}

int THiscoreLibrary::GetStatus() const
{
    return mGetStatus(mServer);
}

const char* THiscoreLibrary::GetContents() const
{
    const char* contents = mGetContents(mServer);
    return contents ? contents : "";
}
