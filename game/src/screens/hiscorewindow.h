// The high-score screen: the player's local scores and the service's tables, switched between
// game modes, difficulties and tables; it drives the high-score client by polling every 20 ms.
#pragma once
#include "tstring.h"
#include "window.h"

#include "screens/hiscorepoll.h"
#include "screens/windowtask.h"

class HiscoreWindow;
class TBitmap;
class THiscoreClient;
class TText;

// Polls the window's request every 20 ms for as long as the window and its modal window live.
class THiscorePollTask : public TWindowTask {
public:
    explicit THiscorePollTask(HiscoreWindow* window);
    bool Step() override;
};

class HiscoreWindow : public TWindow {
public:
    static constexpr int kLocalView = 0;
    static constexpr int kRequestingTables = 1;
    static constexpr int kRequestingTable = 2;
    static constexpr int kRequestState3 = 3;  // never entered; shown as a request
    static constexpr int kOnlineView = 4;
    static constexpr int kError = 5;
    static constexpr int kResultNone = 0;
    static constexpr int kResultMadeTable = 1;
    static constexpr int kResultMissedTable = 2;
    static constexpr int kRowCount = 10;
    static constexpr int kScrollPage = 10;
    static constexpr int kScrollKeepRows = 5;  // rows that stay in view at the end of the table
    static constexpr int kNameSize = 64;

    // Starts polling in the top modal window and selects web endless.
    HiscoreWindow();
    ~HiscoreWindow() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new HiscoreWindow(); }
    static TClassId ClassId() { return ClassIdOf(&HiscoreWindow::CreateInstance); }

    // Finds the rows and the mode text, then refreshes.
    void PostCreate() override;
    // The screen's buttons; true when the message was one of them.
    bool OnMessage(TMessage* message) override;
    bool AddDirtyRect(TRect* rect) override;

    // Follows the client's request (states 1 and 2 only).
    void Poll();
    // The contents, then the buttons.
    void Refresh();
    void RefreshContents();
    void RefreshButtons();
    // After a submit: the on-line view opens on the table list with the result shown.
    void OnSubmitted(bool madeTable);

    // The client to drive (not owned); the game's own at construction.
    void SetClient(THiscoreClient* client) { mClient = client; }
    THiscoreClient* GetClient() const { return mClient; }
    int GetState() const { return mState; }
    int GetResult() const { return mResult; }
    int GetTableIndex() const { return mTableIndex; }
    int GetScroll() const { return mScroll; }
    const TString& GetErrorText() const { return mErrorText; }

private:
    struct TRow {
        TText* name = nullptr;
        TText* score = nullptr;
        TText* rank = nullptr;
        TWindow* marker = nullptr;
    };

    void FillRows();
    void HideRows();
    void StepGameMode(int direction);
    void StepTable(int direction);
    void OpenSubmitDialog();
    bool HasUnsubmittedScore() const;

    int mState = kLocalView;
    int mResult = kResultNone;
    THiscoreClient* mClient = nullptr;
    TString mErrorText;
    int mTableIndex = 0;
    int mScroll = 0;
    TRow mRows[kRowCount];
    TText* mModeText = nullptr;
};
