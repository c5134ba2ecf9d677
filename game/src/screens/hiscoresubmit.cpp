/*
 * Takes the player's score from typed name or account to the high-score client and reports how it
 * went. A press of the submit button swaps the form for the connecting notice, hands the fields to
 * the client and adds a task that keeps calling Poll. Poll then either closes the dialog and runs
 * the callback, or shows an error from which the player goes back to the form. Fill has to come
 * after the layout is built and before ShowForm, which reads the filled fields to decide whether
 * the submit button shows.
 */
#include "screens/hiscoresubmit.h"

#include "button.h"
#include "hiscoreclient.h"
#include "sound.h"
#include "text.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "screens/hiscorepoll.h"
#include "screens/screenwindows.h"

#include <utility>

namespace {

// The connecting notice and the error windows are in neither list, because they appear while the
// form is hidden and are switched on their own.
const char* const kFormWindows[] = {"header",        "headershadow", "playertext",     "yourscore",
                                    "eligiblescore", "nameeditbox",  "submittoserver", "submitcancel"};
const char* const kAccountWindows[] = {"yourqfaccount", "nametext", "passtext", "accounteditbox", "passeditbox",
                                       "remember"};
constexpr int kNormalHiscores = 0;

// Accounts belong to the normal high-score mode; with "-anon 1" a score goes under the typed name.
bool AccountsOffered()
{
    TGameApp* app = TGameApp::Get();
    return app == nullptr || app->GetHiscoreMode() == kNormalHiscores;
}

// A missing field reads as empty text, so a layout without account fields submits under the name.
TString FieldText(TWindow* parent, const char* name)
{
    TText* field = FindNamedText(parent, name);
    return field != nullptr ? field->GetText() : TString();
}

}  // namespace

TSubmitPollTask::TSubmitPollTask(HiscoreSubmitDialog* dialog) : mDialog(dialog)
{
    Schedule(kHiscorePollPeriodMs, false, false, false);
}

bool TSubmitPollTask::Step()
{
    // Each step schedules the next one itself, so the end of a submission also ends the polling. A
    // retry from the form adds a new task.
    if (!mDialog->Poll()) return false;
    Schedule(kHiscorePollPeriodMs, false, false, false);
    return true;
}

HiscoreSubmitDialog::HiscoreSubmitDialog(TSubmitted onSubmitted, THiscoreClient* client)
    : mOnSubmitted(std::move(onSubmitted)),
      mKeySound(TSound::Get(TString(kKeystrokeSoundName), true, kSoundGroupEffects)),
      mClient(client)
{
}

HiscoreSubmitDialog::~HiscoreSubmitDialog() = default;

void HiscoreSubmitDialog::OnSetFocus(TWindow* previousFocus)
{
    (void)previousFocus;
    TWindow* name = FindNamed(this, "nameedit");
    TWindowManager* manager = TheWindowManager();
    if (name != nullptr && manager != nullptr) manager->SetFocus(name);
}

void HiscoreSubmitDialog::Fill()
{
    TGameApp* app = TGameApp::Get();
    SetNamedText(this, "nameedit", app != nullptr ? app->GetCurrentUserName() : TString());
    char account[kAccountFieldSize] = {};
    char password[kAccountFieldSize] = {};
    // A remembered account stays out of hidden fields: it would be sent without the player seeing it.
    if (AccountsOffered() && mClient != nullptr &&
        mClient->GetAccount(account, sizeof account, password, sizeof password)) {
        SetNamedText(this, "accountedit", TString(account));
        SetNamedText(this, "passedit", TString(password));
        if (TButton* remember = FindNamedButton(this, "remember")) remember->SetChecked(true);
    }
    for (const char* name : {"submitconnect", "submiterror", "submiterrorok"})
        ShowNamed(this, name, false);
    int score = 0;
    int rank = 0;
    if (mClient != nullptr && mClient->GetPlayerScore(kHiscorePlayerLocal, &score, &rank, nullptr, 0))
        SetNamedText(this, "eligiblescore", TString::FormatString("%d", score));
    TWindowManager* manager = TheWindowManager();
    // OnSetFocus finds no name field until the layout script has run, so the keyboard is handed
    // over again here.
    if (TWindow* name = FindNamed(this, "nameedit"); name != nullptr && manager != nullptr) manager->SetFocus(name);
}

// A name or an account is enough, since Submit can send either; a password alone does not count.
bool HiscoreSubmitDialog::FieldsHoldText()
{
    return !FieldText(this, "nameedit").IsEmpty() || !FieldText(this, "accountedit").IsEmpty();
}

void HiscoreSubmitDialog::ShowFormWindows(bool visible)
{
    bool accounts = AccountsOffered();
    for (const char* name : kFormWindows)
        ShowNamed(this, name, visible);
    for (const char* name : kAccountWindows)
        ShowNamed(this, name, visible && accounts);
}

void HiscoreSubmitDialog::ShowForm()
{
    ShowFormWindows(true);
    // Nothing to submit under: the button waits until a field holds text.
    if (!FieldsHoldText()) HideAndReset(this, "submittoserver");
    ShowNamed(this, "submitconnect", false);
    Invalidate();
}

void HiscoreSubmitDialog::ShowBusy()
{
    ShowFormWindows(false);
    // The form list has already hidden this button; the call is here for the reset, as it is the
    // button just pressed.
    HideAndReset(this, "submittoserver");
    ShowNamed(this, "submitconnect", true);
    Invalidate();
}

void HiscoreSubmitDialog::Submit()
{
    ShowBusy();
    TString name = FieldText(this, "nameedit");
    TString account = FieldText(this, "accountedit");
    TString password = FieldText(this, "passedit");
    TButton* rememberButton = FindNamedButton(this, "remember");
    bool remember = rememberButton != nullptr && rememberButton->IsChecked();
    if (mClient == nullptr) return;
    // Without accounts only the typed name counts. Otherwise a filled account field wins: name
    // "Ann" with account "ann1" submits "ann1" and its password, while "Ann" with an empty account
    // submits "Ann" with a null password.
    if (!AccountsOffered()) {
        mClient->SubmitNamedScore(name.CStr());
    } else if (account.IsEmpty()) {
        mClient->SubmitScore(name.CStr(), nullptr, remember);
    } else {
        mClient->SubmitScore(account.CStr(), password.CStr(), remember);
    }
    // Added once the client has its request, because Poll takes any status other than pending or
    // failed as a finished submission.
    AddTask(new TSubmitPollTask(this));
}

bool HiscoreSubmitDialog::OnMessage(TMessage* message)
{
    if (message == nullptr) return false;
    if (message->GetType() == kTextChanged) {
        if (FieldsHoldText()) {
            ShowNamed(this, "submittoserver", true);
        } else {
            HideAndReset(this, "submittoserver");
        }
        Invalidate();
        return true;
    }
    if (message->GetType() != kButtonPress) return TModalWindow::OnMessage(message);
    const TString& name = message->GetText();
    if (name == TString("submittoserver")) {
        Submit();
    } else if (name == TString("submitcancel")) {
        TheWindowManager()->PopModal();
    } else if (name == TString("submiterrorok")) {
        // ShowForm hides only the connecting notice, so both error windows have to go first or
        // they would stay over the form.
        ShowNamed(this, "submiterrorok", false);
        ShowNamed(this, "submiterror", false);
        ShowForm();
    } else {
        return TModalWindow::OnMessage(message);
    }
    return true;
}

bool HiscoreSubmitDialog::Poll()
{
    if (mClient == nullptr) return false;
    char message[kHiscoreMessageSize] = {};
    bool echo = false;
    int status = mClient->Poll(message, sizeof message, &echo);
    if (status == kHiscorePollPending) return true;
    // The dialog stays open with the form still hidden; the error's own button brings the form
    // back with the typed text for another try. Returning false ends this submission's task.
    if (status == kHiscorePollFailed) {
        if (TText* error = FindNamedText(this, "submiterror")) {
            // The service's own words: shown as they are, never as markup.
            error->SetLiteral(true);
            error->SetText(TString(message));
        }
        ShowNamed(this, "submiterror", true);
        ShowNamed(this, "submitconnect", false);
        ShowNamed(this, "submiterrorok", true);
        return false;
    }
    TheWindowManager()->PopModal();
    if (mOnSubmitted) mOnSubmitted(echo);
    return false;
}
