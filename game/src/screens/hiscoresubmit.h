// The dialog that submits the player's best unsubmitted score, with or without an account.
#pragma once
#include <functional>
#include <memory>

#include "modalwindow.h"
#include "task.h"

class HiscoreSubmitDialog;
class THiscoreClient;
class TSound;

constexpr char kKeystrokeSoundName[] = "audio/sfx/keystroke2.ogg";

// Polls the submission every 20 ms until it is done or failed.
class TSubmitPollTask : public TTimedTask {
public:
    explicit TSubmitPollTask(HiscoreSubmitDialog* dialog);
    bool Step() override;

private:
    HiscoreSubmitDialog* mDialog;
};

class HiscoreSubmitDialog : public TModalWindow {
public:
    static constexpr int kAccountFieldSize = 64;

    // Told whether the score made the table once a submission is done (the screen that opened the
    // dialog follows it); may be empty. The client to submit through is not owned.
    using TSubmitted = std::function<void(bool madeTable)>;
    HiscoreSubmitDialog(TSubmitted onSubmitted, THiscoreClient* client);
    ~HiscoreSubmitDialog() override;

    bool OnMessage(TMessage* message) override;
    // The keyboard goes to the name field.
    void OnSetFocus(TWindow* previousFocus) override;

    // Puts the player's name, remembered account (where accounts are offered) and eligible score
    // into the fields.
    void Fill();
    // The form: the fields and its buttons, without the connecting notice.
    void ShowForm();
    // Only the connecting notice.
    void ShowBusy();
    // Follows the submission; false once it is done or failed.
    bool Poll();

private:
    void Submit();
    void ShowFormWindows(bool visible);
    bool FieldsHoldText();

    TSubmitted mOnSubmitted;
    std::shared_ptr<TSound> mKeySound;
    THiscoreClient* mClient;
};
