/*
 * Runs THiscoreClient against a service on the loopback address that records requests and can be
 * told to answer badly. A request is started with RequestTables, RequestScores or SubmitScore and
 * then polled until it is done or failed; after that the tables, scores or account can be read
 * from the client. Local scores live in the client and are what SubmitScore takes its entry from.
 * The last tests need no service and cover that local table alone.
 */
#include "hiscoreclient.h"

#include "hiscoreservice.h"
#include "stringcipher.h"
#include "sys/clock.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr char kKeyText[] = "5Za+UTJlg7cJPePNVYPNR1pY5KswDIPgXAmun1zFPaTr0Byd/sfS9KO7";
constexpr char kGame[] = "quorvel";
constexpr char kVersion[] = "1.0.0.0";
constexpr int kMaxPolls = 20000;  // 1 ms apart: a request that never ends fails the test

// The result starts as pending, so a loop that runs out of polls is told apart from a finished or
// failed request.
struct TPollResult {
    int result = kHiscorePollPending;
    std::string message;
    bool echo = false;
};

TPollResult PollToEnd(THiscoreClient& client)
{
    TPollResult out;
    // Zeroed so that a poll which writes no message leaves an empty text.
    char message[512] = {};
    for (int i = 0; i < kMaxPolls; ++i) {
        out.result = client.Poll(message, sizeof message, &out.echo);
        if (out.result != kHiscorePollPending)
            break;
        sys::SleepMs(1);
    }
    out.message = message;
    return out;
}

// A client whose folder names the loopback service.
class HiscoreClient : public testing::Test {
protected:
    // The address is only known once the service exists, so the file is written in the
    // constructor's body, before any client is made. The second line and the carriage return show
    // that only the first line counts, without its line ending.
    HiscoreClient() : mService(kKeyText) { mFolder.Write(kHiscoreServerFile, mService.Address() + "\r\nignored\n"); }

    std::unique_ptr<THiscoreClient> MakeClient()
    {
        // Player and category are set at once because local scores are kept separately for each
        // pair of them. The language is left alone so that tests can see the default.
        auto client = std::make_unique<THiscoreClient>(kGame, kKeyText, kVersion, mFolder.Path().c_str());
        client->SetProperty(kHiscorePropertyPlayerName, "Ann");
        client->SetProperty(kHiscorePropertyCategory, "EndlessShiftEasy");
        return client;
    }

    std::string LastTarget() const
    {
        const std::vector<TLoopbackRequest> requests = mService.Requests();
        return requests.empty() ? "" : requests.back().target;
    }

    TTempFolder mFolder;
    THiscoreService mService;
};

TEST_F(HiscoreClient, ServerFileNamesTheAddress)
{
    auto client = MakeClient();
    EXPECT_EQ(client->GetServiceAddress(), mService.Address());
    client->RequestTables();
    EXPECT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    EXPECT_EQ(LastTarget(), "/go/hiscore?lang=en&ver=1.0&action=tables&game=quorvel");
}

TEST(HiscoreClientFiles, DefaultAddressAndRefusedAddresses)
{
    TTempFolder folder;
    EXPECT_STREQ(THiscoreClient(kGame, kKeyText, kVersion, folder.Path().c_str()).GetServiceAddress(),
                 kHiscoreDefaultAddress);
    // Passwords travel in the requests: plain HTTP only to this machine.
    for (const char* refused : {"http://scores.example.net/go/hiscore", "ftp://127.0.0.1/x", "", "just words"}) {
        // Each round overwrites the same file and makes a new client, so no address carries over
        // from the round before.
        folder.Write(kHiscoreServerFile, std::string(refused) + "\n");
        EXPECT_STREQ(THiscoreClient(kGame, kKeyText, kVersion, folder.Path().c_str()).GetServiceAddress(),
                     kHiscoreDefaultAddress)
            << refused;
    }
    // A remote machine is accepted over HTTPS, and the line needs no line end.
    folder.Write(kHiscoreServerFile, "https://scores.example.net/go/hiscore");
    EXPECT_STREQ(THiscoreClient(kGame, kKeyText, kVersion, folder.Path().c_str()).GetServiceAddress(),
                 "https://scores.example.net/go/hiscore");
}

TEST_F(HiscoreClient, SettingsFileLocksTheLanguageAndGivesTheDefaultError)
{
    // Written before the client is made. The language given here wins over the property set
    // afterwards, so the request says fr and not de.
    mFolder.Write(kHiscoreSettingsFile,
                  "<hiscore><language>fr</language><defaulterror>Serveur absent</defaulterror></hiscore>");
    auto client = MakeClient();
    client->SetProperty(kHiscorePropertyLanguage, "de");
    client->RequestTables();
    EXPECT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    EXPECT_EQ(LastTarget(), "/go/hiscore?lang=fr&ver=1.0&action=tables&game=quorvel");

    mService.SetFault(THiscoreService::Fault::kErrorPage);
    // The same client can start a new request after the last one has ended. An error page carries
    // no message from the service, so the text from the settings file is shown.
    client->RequestTables();
    const TPollResult failed = PollToEnd(*client);
    EXPECT_EQ(failed.result, kHiscorePollFailed);
    EXPECT_EQ(failed.message, "Serveur absent");
}

TEST_F(HiscoreClient, TablesThenScores)
{
    auto client = MakeClient();
    client->SetProperty(kHiscorePropertyLanguage, "de");
    client->RequestTables();
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    ASSERT_EQ(client->GetTableCount(), 2);
    // Room for seven characters and the terminating NUL, one less than the table's name needs.
    char name[8];
    ASSERT_TRUE(client->GetTableName(1, name, sizeof name));
    EXPECT_STREQ(name, "All tim");  // cut to the buffer
    EXPECT_FALSE(client->GetTableName(2, name, sizeof name));
    EXPECT_FALSE(client->GetTableName(0, nullptr, 8));

    // Rows are added lowest first, so Cy coming back as the first row shows that the order follows
    // the score.
    mService.AddRow("EndlessShiftEasy", "Bob", 50, "b0");
    mService.AddRow("EndlessShiftEasy", "Cy", 90, "c0");
    client->RequestScores(0);
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    EXPECT_EQ(LastTarget(),
              "/go/hiscore?lang=de&ver=1.0&action=get&game=quorvel&type=EndlessShiftEasy&table=daily&numScores=500");
    ASSERT_EQ(client->GetScoreCount(false), 2);
    int rank = 0;
    int score = 0;
    bool anonymous = true;
    char data[16];
    ASSERT_TRUE(client->GetScore(false, 0, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));
    // Ranks count from 1 while indexes count from 0.
    EXPECT_EQ(rank, 1);
    EXPECT_STREQ(name, "Cy");
    EXPECT_EQ(score, 90);
    EXPECT_FALSE(anonymous);
    EXPECT_STREQ(data, "web");
    EXPECT_FALSE(client->GetScore(false, 2, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));

    // An index outside the list sends no table id.
    for (int index : {-1, 2}) {
        client->RequestScores(index);
        ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
        EXPECT_EQ(LastTarget().find("table="), std::string::npos) << index;
    }
}

TEST_F(HiscoreClient, SubmitSendsTheEncipheredRecordAndMarksOnlyThatEntry)
{
    auto client = MakeClient();
    // Submitting picks the best entry that hasn't been sent yet, so 300 goes first and 100 second.
    client->AddLocalScore(300, "web");
    client->AddLocalScore(100, "web");
    // Without a password the record has no password attribute, which leaves the seven checked
    // below.
    ASSERT_TRUE(client->SubmitScore("Ann", nullptr, false));
    const TPollResult done = PollToEnd(*client);
    ASSERT_EQ(done.result, kHiscorePollDone) << done.message;
    // The echo tells that the submitted row came back in the service's table.
    EXPECT_TRUE(done.echo);

    const std::vector<THiscoreService::TSubmit> submits = mService.Submits();
    ASSERT_EQ(submits.size(), 1u);
    const std::vector<std::pair<std::string, std::string>>& attributes = submits[0].attributes;
    // Has to hold before the loop, since the list of expected names has exactly seven entries.
    ASSERT_EQ(attributes.size(), 7u);
    const char* order[] = {"guid", "name", "type", "game", "score", "data", "ver"};
    for (size_t i = 0; i < attributes.size(); ++i)
        EXPECT_EQ(attributes[i].first, order[i]);
    EXPECT_EQ(attributes[1].second, "Ann");
    EXPECT_EQ(attributes[4].second, "300");
    EXPECT_EQ(attributes[6].second, kVersion);
    // The first 29 characters are the XML declaration and the opening of the score element, each
    // followed by a line feed.
    EXPECT_EQ(submits[0].plain.substr(0, 29), "<?xml version=\"1.0\"?>\n<score\n");
    // Only the fixed start of the address is compared, because the enciphered record follows it.
    EXPECT_EQ(LastTarget().substr(0, 61), "/go/hiscore?lang=en&ver=1.0&game=quorvel&action=submit&score=");

    // The submitted entry is no longer offered; the next one is.
    int score = 0;
    int rank = 0;
    char data[8];
    ASSERT_TRUE(client->GetPlayerScore(kHiscorePlayerLocal, &score, &rank, data, sizeof data));
    EXPECT_EQ(score, 100);
    // The sent entry stays in the local table and keeps rank 1; it just isn't offered again. The
    // 100 therefore still has rank 2.
    EXPECT_EQ(rank, 2);
    ASSERT_TRUE(client->SubmitScore("Ann", nullptr, false));
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    EXPECT_FALSE(client->GetPlayerScore(kHiscorePlayerLocal, &score, &rank, data, sizeof data));
    // With both entries sent there is nothing left to submit, so no request is started.
    EXPECT_FALSE(client->SubmitScore("Ann", nullptr, false));

    // A score that does not make the table comes back without the echo.
    for (int i = 0; i < THiscoreService::kMadeTheTable; ++i)
        mService.AddRow("EndlessShiftEasy", "Zed", 1000 + i, "z" + std::to_string(i));
    client->AddLocalScore(5, "web");
    ASSERT_TRUE(client->SubmitScore("Ann", nullptr, false));
    const TPollResult low = PollToEnd(*client);
    // Missing the table is a normal outcome: the request is done, and only the missing echo tells
    // the caller.
    EXPECT_EQ(low.result, kHiscorePollDone);
    EXPECT_FALSE(low.echo);
}

TEST_F(HiscoreClient, ScoresArrivingDuringASubmitDoNotConfuseTheMark)
{
    auto client = MakeClient();
    client->AddLocalScore(100, "web");
    // The service holds its answer back until Release is called, which leaves time to change the
    // local table halfway through.
    mService.SetFault(THiscoreService::Fault::kHold);
    ASSERT_TRUE(client->SubmitScore("Ann", nullptr, false));
    // Waiting for the request to arrive makes sure the new score is added during the submit and
    // not before it.
    ASSERT_TRUE(mService.Server().WaitForRequests(1));
    // The table is rebuilt while the submit is under way.
    client->AddLocalScore(500, "web");
    mService.Server().Release();
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    int score = 0;
    ASSERT_TRUE(client->GetPlayerScore(kHiscorePlayerLocal, &score, nullptr, nullptr, 0));
    // The 500 takes the first place and moves the 100 down to the second. A mark set by position
    // would fall on the 500; the entry offered now shows that the mark followed the one that was
    // sent.
    EXPECT_EQ(score, 500);
}

TEST_F(HiscoreClient, SubmitWithAPasswordRemembersOrForgetsTheAccount)
{
    auto client = MakeClient();
    // Three submits follow and a successful one uses up an entry, so three scores are needed: 30
    // goes first, then 20, then 10.
    client->AddLocalScore(10, "web");
    client->AddLocalScore(20, "web");
    client->AddLocalScore(30, "web");
    char user[32];
    char password[32];
    EXPECT_FALSE(client->GetAccount(user, sizeof user, password, sizeof password));
    // The last argument asks the client to remember the account once the submit has succeeded.
    ASSERT_TRUE(client->SubmitScore("annie", "s3cret", true));
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    ASSERT_TRUE(client->GetAccount(user, sizeof user, password, sizeof password));
    EXPECT_STREQ(user, "annie");
    EXPECT_STREQ(password, "s3cret");
    const std::vector<std::pair<std::string, std::string>> attributes = mService.Submits()[0].attributes;
    EXPECT_EQ(attributes[1], std::make_pair(std::string("name"), std::string("annie")));
    // The password sits directly after the name and moves the later attributes one place on.
    EXPECT_EQ(attributes[2], std::make_pair(std::string("password"), std::string("s3cret")));

    // The next scores request names the account.
    client->RequestScores(-1);
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    EXPECT_NE(LastTarget().find("&numScores=500&username=annie"), std::string::npos);

    // A successful submit with the flag off clears the account that was remembered before.
    ASSERT_TRUE(client->SubmitScore("annie", "s3cret", false));
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    EXPECT_FALSE(client->GetAccount(user, sizeof user, password, sizeof password));

    // A wrong password: the service's message (markup removed), and the account is dropped.
    ASSERT_TRUE(client->SubmitScore("annie", "wrong", true));
    const TPollResult refused = PollToEnd(*client);
    EXPECT_EQ(refused.result, kHiscorePollFailed);
    EXPECT_EQ(refused.message, "Wrong name or password");
    // The account isn't kept even though the call asked for it, so a rejected password can't be
    // reused by a later request.
    EXPECT_FALSE(client->GetAccount(user, sizeof user, password, sizeof password));
}

TEST_F(HiscoreClient, PlayerRowFromTheAccountFlagOrTheGuid)
{
    auto client = MakeClient();
    // Ranks follow from the scores: 900, 800 and 700 are the first three rows, and the 700
    // submitted below lands behind the equal older one as the fourth.
    mService.AddRow("EndlessShiftEasy", "x", 900, "g1");
    mService.AddRow("EndlessShiftEasy", "y", 800, "g2");
    mService.AddRow("EndlessShiftEasy", "annie", 700, "g3");
    client->AddLocalScore(700, "web");
    ASSERT_TRUE(client->SubmitScore("annie", "pw", true));
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    // Two rows of annie now; the account flag marks the first of them, the third row.
    client->RequestScores(-1);
    ASSERT_EQ(PollToEnd(*client).result, kHiscorePollDone);
    int score = 0;
    int rank = 0;
    ASSERT_TRUE(client->GetPlayerScore(kHiscorePlayerDownloaded, &score, &rank, nullptr, 0));
    EXPECT_EQ(rank, 3);

    // Without the flag the row is found by the GUID of a local entry.
    auto anonymous = MakeClient();
    anonymous->AddLocalScore(650, "web");
    ASSERT_TRUE(anonymous->SubmitScore("Ann", nullptr, false));
    ASSERT_EQ(PollToEnd(*anonymous).result, kHiscorePollDone);
    anonymous->RequestScores(-1);
    ASSERT_EQ(PollToEnd(*anonymous).result, kHiscorePollDone);
    ASSERT_TRUE(anonymous->GetPlayerScore(kHiscorePlayerDownloaded, &score, &rank, nullptr, 0));
    EXPECT_EQ(score, 650);
    EXPECT_EQ(rank, 5);
    // A kind of player that isn't known gives no score.
    EXPECT_FALSE(anonymous->GetPlayerScore(7, &score, &rank, nullptr, 0));
}

TEST_F(HiscoreClient, BrokenAnswersFailWithTheRightMessage)
{
    struct Case {
        THiscoreService::Fault fault;
        const char* text;
        const char* message;
    };
    // Only a real message from the service reaches the player, with its markup removed. The text
    // of a protocol error is not shown; it and the damaged answers all give the general connection
    // failure.
    const Case cases[] = {
        {THiscoreService::Fault::kMessage, "Come back <i>later</i>", "Come back later"},
        {THiscoreService::Fault::kProtocolError, "bad request", kHiscoreConnectFailure},
        {THiscoreService::Fault::kErrorPage, "", kHiscoreConnectFailure},
        {THiscoreService::Fault::kTruncated, "", kHiscoreConnectFailure},
        {THiscoreService::Fault::kNotXml, "", kHiscoreConnectFailure},
    };
    auto client = MakeClient();
    for (const Case& c : cases) {
        // Escaped as a service would send it.
        std::string text = c.text;
        // Searching from the start again each time still ends, because the replacement contains no
        // angle bracket.
        for (size_t at; (at = text.find('<')) != std::string::npos;)
            text.replace(at, 1, "&lt;");
        for (size_t at; (at = text.find('>')) != std::string::npos;)
            text.replace(at, 1, "&gt;");
        mService.SetFault(c.fault, text);
        // One client runs through all the cases, so each failure also has to leave it able to
        // start the next request.
        client->RequestTables();
        const TPollResult result = PollToEnd(*client);
        EXPECT_EQ(result.result, kHiscorePollFailed) << c.text;
        EXPECT_EQ(result.message, c.message) << c.text;
    }
}

TEST_F(HiscoreClient, ScoreRequestFailuresExplainThemselves)
{
    auto client = MakeClient();
    // No tables yet.
    mService.SetFault(THiscoreService::Fault::kProtocolError, "nope");
    // Index 0 can't be matched to a table id because no table list has been fetched by this
    // client.
    client->RequestScores(0);
    EXPECT_EQ(PollToEnd(*client).message, "Score request failed because no category information has been received yet");
    mService.SetFault(THiscoreService::Fault::kNone);
    client->SetProperty(kHiscorePropertyCategory, "");
    client->RequestScores(0);
    // The table list is still missing here, yet the message is about the empty category, so that
    // reason comes first.
    EXPECT_EQ(PollToEnd(*client).message, "Score request failed because game mode is not valid");
}

TEST_F(HiscoreClient, PendingUntilTheAnswerComesAndNothingBeforeARequest)
{
    auto client = MakeClient();
    char message[64];
    // Polling with no request started fails at once. Reporting it as pending would leave a caller
    // waiting for an answer that can't come.
    EXPECT_EQ(client->Poll(message, sizeof message, nullptr), kHiscorePollFailed);
    EXPECT_STREQ(message, kHiscoreConnectFailure);
    mService.SetFault(THiscoreService::Fault::kHold);
    client->RequestTables();
    // Once the request has arrived and its answer is held, pending is the only right result, so
    // the check doesn't depend on timing.
    ASSERT_TRUE(mService.Server().WaitForRequests(1));
    EXPECT_EQ(client->Poll(message, sizeof message, nullptr), kHiscorePollPending);
    mService.Server().Release();
    EXPECT_EQ(PollToEnd(*client).result, kHiscorePollDone);
}

TEST(HiscoreLocal, TablesKeepDescendingOrderAndAtMost500Rows)
{
    TTempFolder folder;
    // The folder is empty and no request is made: local scores work without a service.
    THiscoreClient client(kGame, kKeyText, kVersion, folder.Path().c_str());
    client.SetProperty(kHiscorePropertyPlayerName, "Ann");
    client.SetProperty(kHiscorePropertyCategory, "c");
    EXPECT_EQ(client.GetScoreCount(true), 0);
    // Added out of order and with a duplicate, so that sorting and the handling of equal scores
    // are both needed.
    for (int score : {100, 300, 200, 200})
        client.AddLocalScore(score, "web");
    struct Row {
        int rank;
        int score;
    };
    auto row = [&](int index) {
        Row r{};
        // Outputs that aren't wanted may be null.
        EXPECT_TRUE(client.GetScore(true, index, &r.rank, nullptr, 0, nullptr, &r.score, nullptr, 0));
        return r;
    };
    ASSERT_EQ(client.GetScoreCount(true), 4);
    const Row expected[] = {{1, 300}, {2, 200}, {3, 200}, {4, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(row(i).rank, expected[i].rank) << i;
        EXPECT_EQ(row(i).score, expected[i].score) << i;
    }
    // The equal score came later, so it stands after the older 200.
    bool anonymous = false;
    char name[8];
    ASSERT_TRUE(client.GetScore(true, 2, nullptr, name, sizeof name, &anonymous, nullptr, nullptr, 0));
    EXPECT_STREQ(name, "Ann");
    // A local entry counts as anonymous until an account is involved; this one was added with just
    // a player name.
    EXPECT_TRUE(anonymous);

    // Starts at 4 because four rows exist already, which fills the table exactly to its limit.
    for (int i = 4; i < kMaxLocalScores; ++i)
        client.AddLocalScore(50, "web");
    ASSERT_EQ(client.GetScoreCount(true), kMaxLocalScores);
    client.AddLocalScore(10, "web");  // lower than all: dropped
    EXPECT_EQ(client.GetScoreCount(true), kMaxLocalScores);
    EXPECT_EQ(row(kMaxLocalScores - 1).score, 50);
    client.AddLocalScore(1000, "web");  // pushes the last row out
    EXPECT_EQ(client.GetScoreCount(true), kMaxLocalScores);
    EXPECT_EQ(row(0).score, 1000);
    EXPECT_EQ(row(kMaxLocalScores - 1).rank, kMaxLocalScores);
    // The new first row moves the others down by one: 1000, 300, 200, 200, 100. The 100 was at
    // index 3 before.
    EXPECT_EQ(row(4).score, 100);

    // Another category has its own table.
    client.SetProperty(kHiscorePropertyCategory, "other");
    EXPECT_EQ(client.GetScoreCount(true), 0);
    EXPECT_FALSE(client.GetScore(true, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0));
}

TEST(HiscoreLocal, GuidTextIs32LowerHexDigitsAndNew)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string text = CreateGuidText().CStr();
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    // A set drops duplicates, so 100 entries mean that no text came up twice.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(HiscoreLocal, WithoutAnyLocalScoreNothingIsSubmitted)
{
    TTempFolder folder;
    THiscoreClient client(kGame, kKeyText, kVersion, folder.Path().c_str());
    client.SetProperty(kHiscorePropertyPlayerName, "Ann");
    EXPECT_FALSE(client.SubmitScore("Ann", nullptr, false));
    client.AddLocalScore(5, "web");
    // Scores belong to the player who was set when they were added. Ann's 5 isn't offered under
    // Bea's name, so there is again nothing to submit.
    client.SetProperty(kHiscorePropertyPlayerName, "Bea");
    EXPECT_FALSE(client.SubmitScore("Bea", nullptr, false));
}

} // namespace
