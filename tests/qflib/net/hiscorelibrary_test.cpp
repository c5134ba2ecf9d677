/*
 * Checks that the high-score client hands its work to a shared library found in its program
 * folder, and turns to the HTTP service when that library lacks an entry point. Both tests copy a
 * stub library into a temporary folder, write the service's address beside it and run the client
 * on that folder. The stub logs its calls as text and gives the answers a test sets, so the first
 * test can compare the whole log in order.
 */
#include "hiscoreclient.h"

#include "hiscoreservice.h"
#include "hiscoreservlet.h"
#include "sys/library.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr char kKeyText[] = "5Za+UTJlg7cJPePNVYPNR1pY5KswDIPgXAmun1zFPaTr0Byd/sfS9KO7";

using CallsFn = const char* (*)();
using SetAnswerFn = void (*)(int, const char*);

// The stand-in library copied into a program folder under the name the client looks for.
class HiscoreOutsideLibrary : public testing::Test {
protected:
    // Call this before building the client, so the library is in place when the client looks for
    // it. Opening the same path again gives the image the client also loads, so an answer set here
    // is the one the client receives.
    void Install(const char* built)
    {
        mPath = mFolder.Path() + sys::LibraryFileName(kHiscoreLibraryName);
        std::filesystem::copy_file(built, mPath);
        // Our own reference keeps the library's recorded calls alive after the client unloads it.
        mHandle = sys::OpenLibrary(mPath);
        ASSERT_NE(mHandle, nullptr);
        mCalls = reinterpret_cast<CallsFn>(sys::FindSymbol(mHandle, "QfStub_Calls"));
        mSetAnswer = reinterpret_cast<SetAnswerFn>(sys::FindSymbol(mHandle, "QfStub_SetAnswer"));
        ASSERT_TRUE(mCalls && mSetAnswer);
    }
    void TearDown() override { sys::CloseLibrary(mHandle); }

    std::string Calls() const { return mCalls(); }

    TTempFolder mFolder;
    std::string mPath;
    void* mHandle = nullptr;
    CallsFn mCalls = nullptr;
    SetAnswerFn mSetAnswer = nullptr;
};

TEST_F(HiscoreOutsideLibrary, EveryRequestGoesToTheLibrary)
{
    Install(QF_STUB_LIBRARY);
    THiscoreService service(kKeyText);
    mFolder.Write(kHiscoreServerFile, service.Address());
    {
        THiscoreClient client("quorvel", kKeyText, "1.2", mFolder.Path().c_str());
        client.SetProperty(kHiscorePropertyPlayerName, "Ann");
        client.SetProperty(kHiscorePropertyCategory, "EndlessShiftHard");

        mSetAnswer(kHiscoreLibraryComplete,
                   "<hiscore><tables><table table=\"t7\" name=\"Week\"/></tables></hiscore>");
        client.RequestTables();
        char message[64];
        ASSERT_EQ(client.Poll(message, sizeof message, nullptr), kHiscorePollDone);
        ASSERT_EQ(client.GetTableCount(), 1);

        client.RequestScores(0);
        // One table is known, so index 5 is out of range: the log shows null as its table, where
        // index 0 gives 't7'.
        client.RequestScores(5);
        client.AddLocalScore(42, "web");
        // The pending answer has to be set before the first poll; the complete one then ends the
        // same submit.
        mSetAnswer(kHiscoreLibraryPending, "");
        ASSERT_TRUE(client.SubmitScore("annie", "pw", false));
        EXPECT_EQ(client.Poll(message, sizeof message, nullptr), kHiscorePollPending);
        mSetAnswer(kHiscoreLibraryComplete, "<hiscore><score rank=\"1\"/></hiscore>");
        bool echo = false;
        EXPECT_EQ(client.Poll(message, sizeof message, &echo), kHiscorePollDone);
        EXPECT_TRUE(echo);
        // Asked after the submit, this request carries 'annie' as its last argument, where the
        // earlier ones had null.
        client.RequestScores(0);
        mSetAnswer(7, "");
        EXPECT_EQ(client.Poll(message, sizeof message, nullptr), kHiscorePollFailed);
    }
    const std::string calls = Calls();
    // The guid differs between runs, so it is cut from the log: the marker is 6 characters long
    // and the 32 after it are the guid.
    const std::string guid = calls.substr(calls.find("'pw' '") + 6, 32);
    EXPECT_EQ(calls, "CreateLocalServer\n"
                     "RequestCategoryInformation server 'quorvel'\n"
                     "RequestScores server 'quorvel' 'EndlessShiftHard' 't7' null\n"
                     "RequestScores server 'quorvel' 'EndlessShiftHard' null null\n"
                     "SubmitScore server 'quorvel' 'EndlessShiftHard' 'annie' 'pw' '" +
                         guid + "' '1.2' 'web' 42 '" + kKeyText +
                         "'\n"
                         "RequestScores server 'quorvel' 'EndlessShiftHard' 't7' 'annie'\n"
                         "FreeLocalServer server\n");
    // Nothing reached the network.
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(HiscoreOutsideLibrary, LibraryLackingAnEntryPointIsNotUsed)
{
    Install(QF_PARTIAL_STUB_LIBRARY);
    THiscoreService service(kKeyText);
    mFolder.Write(kHiscoreServerFile, service.Address());
    THiscoreClient client("quorvel", kKeyText, "1.2", mFolder.Path().c_str());
    client.RequestTables();
    // The request arriving at the service shows the fallback to the network, and the empty log
    // shows that the stub was not called.
    ASSERT_TRUE(service.Server().WaitForRequests(1));
    EXPECT_EQ(Calls(), "");
}

} // namespace
