// The dialog that submits the player's best unsubmitted score, with or without an account.
#pragma once
#include <memory>

#include "modalwindow.h"
#include "task.h"

class HiscoreWindow;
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

    // The screen that opened it (not owned) and the client to submit through (not owned).
    HiscoreSubmitDialog(HiscoreWindow* owner, THiscoreClient* client);
    ~HiscoreSubmitDialog() override;

    bool OnMessage(TMessage* message) override;
    // The keyboard goes to the name field.
    void OnSetFocus(TWindow* previousFocus) override;

    // Puts the player's name, remembered account and eligible score into the fields.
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

    HiscoreWindow* mOwner;
    std::shared_ptr<TSound> mKeySound;
    THiscoreClient* mClient;
};
