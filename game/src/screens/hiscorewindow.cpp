/*
 * Shows ten rows of local or downloaded scores, with the view kept as one state that decides which
 * windows are visible. Button presses change the state, start a client request where one is needed
 * and call Refresh, which hides everything and shows what the new state calls for. Going on-line
 * takes two requests in a row, first the list of tables and then the scores of the chosen one, and
 * Poll moves from one to the next as the client finishes. Game mode and difficulty live in the
 * app, not here, so stepping through them changes the app's current settings.
 */
#include "screens/hiscorewindow.h"

#include "hiscoreclient.h"
#include "modalwindow.h"
#include "text.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/fullscreenwindow.h"
#include "screens/hiscoresubmit.h"
#include "screens/screenwindows.h"

namespace {

// RefreshContents hides all of these before it shows what the state needs; a window missing from
// the list could stay visible from an earlier state.
const char* const kContentWindows[] = {"eligible",   "server",          "error",   "info",
                                       "category",   "local",           "global",  "topplayers",
                                       "congratulations", "dnq",        "yourrank", "yourrankglobalinfo",
                                       "rankvalue",  "scrollup",        "scrolldown"};
const char* const kButtonWindows[] = {"submit", "view", "viewlocal", "moreinfo", "categoryleft", "categoryright"};
// Both label lists are indexed by difficulty, so they need an entry for each one, in the same
// order.
const char* const kWebEndlessLabels[] = {"endlesswebeasy", "endlesswebmedium", "endlesswebhard"};
const char* const kDownloadEndlessLabels[] = {"endlesseasy", "endlessmedium", "endlesshard"};
constexpr int kAnonymousOnly = 2;  // high-score mode of "-anon 2": no service at all
constexpr int kNormalHiscores = 0;

TString Number(int value)
{
    return TString::FormatString("%d", value);
}

void ShowText(TText* text, const TString& value)
{
    if (text == nullptr) return;
    text->SetVisible(true);
    text->SetText(value);
}

// Brings a stepped index back into 0 to count - 1, from either side. With a count of 3, -1 gives
// (-1 + 3) % 3 = 2 and 3 gives 0; the added count is needed because % keeps the minus sign. An
// empty range gives 0 instead of dividing by zero.
int Wrap(int value, int count)
{
    if (count <= 0) return 0;
    return ((value % count) + count) % count;
}

}  // namespace

THiscorePollTask::THiscorePollTask(HiscoreWindow* window) : TWindowTask(window)
{
    Schedule(kHiscorePollPeriodMs, false, false, false);
}

bool THiscorePollTask::Step()
{
    auto* window = static_cast<HiscoreWindow*>(GetWindow());
    // The task sits in the modal window's list, not in the window it polls, so it must check that
    // its window is still there.
    if (window == nullptr) return false;
    window->Poll();
    Schedule(kHiscorePollPeriodMs, false, false, false);
    return true;
}

HiscoreWindow::HiscoreWindow()
{
    TGameApp* app = TGameApp::Get();
    if (app != nullptr) mClient = app->GetHiscoreClient();
    TWindowManager* manager = TheWindowManager();
    if (TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr)
        top->AddTask(new THiscorePollTask(this));
    if (app != nullptr) app->SetCurrentGameMode(kGameModeWebEndless);
}

HiscoreWindow::~HiscoreWindow() = default;

bool HiscoreWindow::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

bool HiscoreWindow::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}

void HiscoreWindow::PostCreate()
{
    // Layout names count from 1 and the array from 0: row 0 uses "name1", "score1", "1" for the
    // rank and "p1_1" for the marker. A name the layout lacks leaves a null pointer, which the row
    // code checks for.
    for (int n = 1; n <= kRowCount; ++n) {
        TRow& row = mRows[n - 1];
        row.name = FindNamedText(this, TString::FormatString("name%d", n).CStr());
        row.score = FindNamedText(this, TString::FormatString("score%d", n).CStr());
        row.rank = FindNamedText(this, Number(n).CStr());
        row.marker = FindNamed(this, TString::FormatString("p1_%d", n).CStr());
        // Player names come from the service: shown as they are, never as markup.
        if (row.name != nullptr) row.name->SetLiteral(true);
    }
    mModeText = FindNamedText(this, "gamemode");
    Refresh();
}

bool HiscoreWindow::HasUnsubmittedScore() const
{
    int score = 0;
    int rank = 0;
    // Only the return value matters: it tells whether the client has a local score to offer. The
    // score and rank are dropped.
    return mClient != nullptr && mClient->GetPlayerScore(kHiscorePlayerLocal, &score, &rank, nullptr, 0);
}

void HiscoreWindow::HideRows()
{
    for (TRow& row : mRows) {
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (TWindow* window : {static_cast<TWindow*>(row.name), static_cast<TWindow*>(row.score),
                                static_cast<TWindow*>(row.rank), row.marker}) {
            if (window != nullptr) window->SetVisible(false);
        }
    }
}

void HiscoreWindow::Refresh()
{
    RefreshContents();
    RefreshButtons();
}

void HiscoreWindow::RefreshContents()
{
    HideRows();
    for (const char* name : kContentWindows)
        ShowNamed(this, name, false);
    Invalidate();

    TGameApp* app = TGameApp::Get();
    int gameMode = app != nullptr ? app->GetCurrentGameMode() : kGameModeCareer;
    // The wrap keeps the difficulty inside the label lists, whatever value the app holds.
    int difficulty = app != nullptr ? Wrap(app->GetCurrentDifficulty(), kDifficultyCount) : 0;
    int hiscoreMode = app != nullptr ? app->GetHiscoreMode() : kNormalHiscores;

    const char* modeLabel = "gamemode1";
    if (gameMode == kGameModeWebEndless) modeLabel = kWebEndlessLabels[difficulty];
    if (gameMode == kGameModeDownloadEndless) modeLabel = kDownloadEndlessLabels[difficulty];
    if (mModeText != nullptr) mModeText->SetText(GameString(modeLabel));

    if (hiscoreMode == kAnonymousOnly) {
        ShowNamed(this, "rightpanel", false);
        ShowNamed(this, "rightpanelsmall", false);
    } else {
        ShowNamed(this, "rightpanel", mState == kLocalView);
        ShowNamed(this, "rightpanelsmall", mState != kLocalView);
    }

    // Rows are filled only in the two views that have scores; during a request or an error they
    // stay hidden from HideRows, so old scores are not shown as the new table's.
    if (mState == kLocalView || mState == kOnlineView) FillRows();

    if (mState == kLocalView) {
        ShowNamed(this, "eligible", HasUnsubmittedScore());
        ShowNamed(this, "info", true);
    } else if (mState == kOnlineView) {
        char tableName[kNameSize] = {};
        if (mClient != nullptr) mClient->GetTableName(mTableIndex, tableName, sizeof tableName);
        if (TText* category = FindNamedText(this, "category")) {
            category->SetLiteral(true);
            ShowText(category, TString(tableName));
        }
        // The general rank hint is the fallback: a submit result or a downloaded rank for the
        // player replaces it. Both of those can show together.
        ShowNamed(this, "yourrankglobalinfo", true);
        if (mResult == kResultMadeTable) ShowNamed(this, "congratulations", true);
        if (mResult == kResultMissedTable) ShowNamed(this, "dnq", true);
        if (mResult != kResultNone) ShowNamed(this, "yourrankglobalinfo", false);
        int score = 0;
        int rank = 0;
        if (mClient != nullptr && mClient->GetPlayerScore(kHiscorePlayerDownloaded, &score, &rank, nullptr, 0)) {
            ShowText(FindNamedText(this, "yourrank"), GameString("yourrank", Number(rank)));
            ShowNamed(this, "yourrank", true);
            ShowNamed(this, "yourrankglobalinfo", false);
        }
    } else if (mState == kError) {
        if (TText* error = FindNamedText(this, "error")) {
            error->SetLiteral(true);
            ShowText(error, mErrorText);
        }
        ShowNamed(this, "error", true);
    } else {
        ShowNamed(this, "server", true);
    }

    // This comes last because the local view above has just shown these two windows without regard
    // to the high-score mode.
    if (hiscoreMode == kAnonymousOnly) {
        ShowNamed(this, "info", false);
        ShowNamed(this, "eligible", false);
    }
}

void HiscoreWindow::FillRows()
{
    TGameApp* app = TGameApp::Get();
    int hiscoreMode = app != nullptr ? app->GetHiscoreMode() : kNormalHiscores;
    bool local = mState != kOnlineView;
    // Without a client the count is 0, so the row loop below does not run and needs no null check
    // of its own.
    int count = mClient != nullptr ? mClient->GetScoreCount(local) : 0;
    if (local) {
        ShowNamed(this, "local", hiscoreMode != kAnonymousOnly);
        ShowNamed(this, "topplayers", hiscoreMode == kAnonymousOnly);
        ShowNamed(this, "scrollup", false);
        ShowNamed(this, "scrolldown", false);
        mScroll = 0;
    } else {
        ShowNamed(this, "global", hiscoreMode != kAnonymousOnly);
        // Keeps the last rows in view after a page down. With 23 scores, paging from 10 to 20 is
        // pulled back to 18, which shows the last five. A table of 3 would give -2, so the next
        // line raises it to 0; that line also catches a page up past the top.
        if (count - kScrollKeepRows < mScroll) mScroll = count - kScrollKeepRows;
        if (mScroll < 0) mScroll = 0;
        ShowNamed(this, "scrollup", mScroll > 0);
        ShowNamed(this, "scrolldown", mScroll + kRowCount < count);
    }
    for (int i = 0; i < kRowCount && mScroll + i < count; ++i) {
        int rank = 0;
        int score = 0;
        bool anonymous = true;
        char name[kNameSize] = {};
        // A score the client cannot give leaves its row hidden, as HideRows left it; later rows
        // keep their places.
        if (!mClient->GetScore(local, mScroll + i, &rank, name, sizeof name, &anonymous, &score, nullptr, 0)) continue;
        TRow& row = mRows[i];
        ShowText(row.name, TString(name));
        ShowText(row.score, Number(score));
        ShowText(row.rank, TString::FormatString("%d.", rank));
        if (row.marker != nullptr) row.marker->SetVisible(!anonymous && hiscoreMode == kNormalHiscores);
    }
}

void HiscoreWindow::RefreshButtons()
{
    // All buttons go first and each state adds its own. The request states add none, so the player
    // cannot start another request with these buttons while one is running.
    for (const char* name : kButtonWindows)
        HideAndReset(this, name);
    TGameApp* app = TGameApp::Get();
    int hiscoreMode = app != nullptr ? app->GetHiscoreMode() : kNormalHiscores;
    if (mState == kLocalView) {
        ShowNamed(this, "moreinfo", true);
        ShowNamed(this, "submit", HasUnsubmittedScore());
        ShowNamed(this, "view", true);
    } else if (mState == kOnlineView) {
        ShowNamed(this, "viewlocal", true);
        ShowNamed(this, "categoryleft", true);
        ShowNamed(this, "categoryright", true);
    } else if (mState == kError) {
        ShowNamed(this, "viewlocal", true);
    }
    if (hiscoreMode != kNormalHiscores) ShowNamed(this, "moreinfo", false);
    if (hiscoreMode == kAnonymousOnly) {
        ShowNamed(this, "view", false);
        ShowNamed(this, "submit", false);
    }
}

void HiscoreWindow::StepGameMode(int direction)
{
    // The mode arrows are not among the buttons hidden during a request, so presses are dropped
    // here in the request and error states.
    if (mState != kLocalView && mState != kOnlineView) return;
    TGameApp* app = TGameApp::Get();
    if (app == nullptr) return;
    int mode = app->GetCurrentGameMode();
    int difficulty = app->GetCurrentDifficulty();
    int lastDifficulty = kDifficultyCount - 1;
    // The difficulty at which a step in this direction leaves the current mode.
    int edge = direction < 0 ? 0 : lastDifficulty;
    // The local view changes only the difficulty. On-line, the steps walk through all modes in a
    // row: forward from the last difficulty goes to the next mode's first, and backward from
    // difficulty 0 goes to the previous mode's last. Career counts as a single stop whatever its
    // difficulty, since its label does not depend on one.
    if (mState == kLocalView) {
        difficulty = Wrap(difficulty + direction, kDifficultyCount);
    } else if (mode == kGameModeCareer || difficulty == edge) {
        mode = Wrap(mode + direction, kGameModeCount);
        difficulty = direction < 0 ? lastDifficulty : 0;
    } else {
        difficulty += direction;
    }
    app->SetCurrentDifficulty(difficulty);
    app->SetCurrentGameMode(mode);
    // The scores on screen belong to the old mode, so the table is requested again at the same
    // table index. The scroll position is kept and FillRows fits it to the new count.
    if (mState == kOnlineView) {
        mState = kRequestingTable;
        if (mClient != nullptr) mClient->RequestScores(mTableIndex);
    }
    mResult = kResultNone;
    Refresh();
}

void HiscoreWindow::StepTable(int direction)
{
    int count = mClient != nullptr ? mClient->GetTableCount() : 0;
    // With no tables the index falls back to 0.
    mTableIndex = Wrap(mTableIndex + direction, count);
    mState = kRequestingTable;
    if (mClient != nullptr) mClient->RequestScores(mTableIndex);
    Refresh();
}

bool HiscoreWindow::OnMessage(TMessage* message)
{
    if (message == nullptr || message->GetType() != kButtonPress) return false;
    const TString& name = message->GetText();
    if (name == TString("gamemodeleft")) {
        StepGameMode(-1);
    } else if (name == TString("gamemoderight")) {
        StepGameMode(1);
    } else if (name == TString("categoryleft")) {
        StepTable(-1);
    } else if (name == TString("categoryright")) {
        StepTable(1);
    } else if (name == TString("view")) {
        // A plain look at the tables must not repeat the result of an earlier submit.
        mResult = kResultNone;
        mState = kRequestingTables;
        if (mClient != nullptr) mClient->RequestTables();
        Refresh();
    } else if (name == TString("viewlocal")) {
        mState = kLocalView;
        if (TGameApp* app = TGameApp::Get()) app->SetCurrentGameMode(kGameModeWebEndless);
        Refresh();
    } else if (name == TString("scrollup")) {
        // The position may leave the valid range here; FillRows corrects it during the refresh.
        // The scroll buttons belong to the content windows, so the other buttons need no refresh.
        mScroll -= kScrollPage;
        RefreshContents();
    } else if (name == TString("scrolldown")) {
        mScroll += kScrollPage;
        RefreshContents();
    } else if (name == TString("submit")) {
        OpenSubmitDialog();
    } else {
        return false;
    }
    return true;
}

void HiscoreWindow::Poll()
{
    // The submit dialog polls the same client. It opens from the local view, where this check
    // keeps the window from taking the answer meant for the dialog.
    if (mState != kRequestingTables && mState != kRequestingTable) return;
    if (mClient == nullptr) return;
    char message[kHiscoreMessageSize] = {};
    int status = mClient->Poll(message, sizeof message, nullptr);
    if (status == kHiscorePollFailed) {
        mErrorText = TString(message);
        mState = kError;
        Refresh();
    } else if (status == kHiscorePollDone) {
        // The table list is in, so its scores are asked for next. No refresh is needed, as both
        // request states show the same server notice.
        if (mState == kRequestingTables) {
            mState = kRequestingTable;
            mClient->RequestScores(mTableIndex);
        } else {
            mState = kOnlineView;
            Refresh();
        }
    }
}

void HiscoreWindow::OnSubmitted(bool madeTable)
{
    // The tables are loaded again after the submission. The result is kept through both requests
    // and shows once the on-line view opens.
    mState = kRequestingTables;
    if (mClient != nullptr) mClient->RequestTables();
    mResult = madeTable ? kResultMadeTable : kResultMissedTable;
    Refresh();
}

void HiscoreWindow::OpenSubmitDialog()
{
    TWindowManager* manager = TheWindowManager();
    if (manager == nullptr) return;
    // The callback holds this window by plain pointer, so the window must outlive the dialog.
    auto* dialog = new HiscoreSubmitDialog([this](bool madeTable) { OnSubmitted(madeTable); }, mClient);
    dialog->SetSize(kScreenWidth, kScreenHeight);
    manager->PushModal(dialog);
    // The script builds the fields, so it must run before Fill looks them up by name; ShowForm
    // then needs their text.
    if (manager->GetScript() != nullptr) manager->RunWindowScript(dialog, "scripts/hiscoresubmit.lua");
    dialog->Fill();
    dialog->ShowForm();
}
