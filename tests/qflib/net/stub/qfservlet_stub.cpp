// A stand-in for the outside high-score library: records every call with its arguments and
// answers with what the test set. QF_STUB_PARTIAL leaves one entry point out.
#include "hiscoreservlet.h"

#include <string>

namespace {

// The defaults describe a finished request with an empty score list, so a test that sets nothing
// gets its answer at once. The server field serves only through its address, as the handle given
// to callers.
struct TStubState {
    std::string calls;
    int status = kHiscoreLibraryComplete;
    std::string contents = "<hiscore></hiscore>";
    int server = 0;
};

// One state for the whole library. Calls pile up in it for as long as the library stays loaded,
// since nothing here empties the log.
TStubState gState;

// Keeps a null argument apart from an empty one: null is logged as null, an empty string as ''.
std::string Text(const char* text)
{
    return text ? std::string("'") + text + "'" : std::string("null");
}

void Record(const std::string& call)
{
    gState.calls += call + "\n";
}

} // namespace

extern "C" {

// Default visibility together with C linkage keeps the plain name exported, so it can be looked up
// at run time even in a build that hides symbols.
__attribute__((visibility("default"))) void* HiscoreServer_CreateLocalServer()
{
    Record("CreateLocalServer");
    return &gState.server;
}

__attribute__((visibility("default"))) void HiscoreServer_RequestCategoryInformation(void* server, const char* game)
{
    // A handle other than the one CreateLocalServer gave out is logged as "?", so a mixed-up
    // pointer shows in the call log.
    Record("RequestCategoryInformation " + std::string(server == &gState.server ? "server" : "?") + " " + Text(game));
}

__attribute__((visibility("default"))) void HiscoreServer_RequestScores(void* server, const char* game,
                                                                       const char* category, const char* tableId,
                                                                       const char* userName)
{
    Record("RequestScores " + std::string(server == &gState.server ? "server" : "?") + " " + Text(game) + " " +
           Text(category) + " " + Text(tableId) + " " + Text(userName));
}

__attribute__((visibility("default"))) void HiscoreServer_SubmitScore(void* server, const char* game,
                                                                     const char* category, const char* name,
                                                                     const char* password, const char* guid,
                                                                     const char* ver, const char* data, int score,
                                                                     const char* keyText)
{
    Record("SubmitScore " + std::string(server == &gState.server ? "server" : "?") + " " + Text(game) + " " +
           Text(category) + " " + Text(name) + " " + Text(password) + " " + Text(guid) + " " + Text(ver) + " " +
           Text(data) + " " + std::to_string(score) + " " + Text(keyText));
}

// Not recorded, so a caller may poll as often as it likes without changing the log that tests
// compare.
__attribute__((visibility("default"))) int HiscoreServer_GetStatus(void*)
{
    return gState.status;
}

__attribute__((visibility("default"))) const char* HiscoreServer_GetContents(void*)
{
    // The pointer stays valid only until QfStub_SetAnswer replaces the contents.
    return gState.contents.c_str();
}

#ifndef QF_STUB_PARTIAL
__attribute__((visibility("default"))) void HiscoreServer_FreeLocalServer(void* server)
{
    Record("FreeLocalServer " + std::string(server == &gState.server ? "server" : "?"));
}
#endif

// Test hooks.
__attribute__((visibility("default"))) const char* QfStub_Calls()
{
    return gState.calls.c_str();
}

// Copies the text, so the caller's buffer may go away afterwards; null is stored as an empty
// string.
__attribute__((visibility("default"))) void QfStub_SetAnswer(int status, const char* contents)
{
    gState.status = status;
    gState.contents = contents ? contents : "";
}

} // extern "C"
