/*
 * Gives a modal window its serial id, its task list and its answers to the close message and to
 * Enter. The constructor fixes the id text, and the destructor posts the same text with
 * kModalClosed, so a listener can match the closing to a window. The window manager is fetched
 * anew at each use, since there may be none.
 */
#include "modalwindow.h"

#include <atomic>

#include "windowmanager.h"

namespace {

// Identifiers of modal windows: serial numbers, so a script can tell dialogs apart.
std::atomic<uint32_t> gNextModalId{1};

}  // namespace

TModalWindow::TModalWindow()
{
    AddFlags(kWindowModal | kWindowTakesFocus);
    mIdText = TString::FormatString("%8x", gNextModalId.fetch_add(1));
}

TModalWindow::~TModalWindow()
{
    if (TWindowManager* manager = TheWindowManager()) manager->PostMessage(new TMessage(kModalClosed, mIdText));
    mTasks.Clear();
}

TClassId TModalWindow::ClassId()
{
    return ClassIdOf(&TModalWindow::ClassId);
}

bool TModalWindow::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

bool TModalWindow::OnMessage(TMessage* message)
{
    if (message == nullptr || message->GetType() != kCloseWindow) return false;
    if (TWindowManager* manager = TheWindowManager()) manager->PopModal();
    return true;
}

bool TModalWindow::OnChar(int ch)
{
    if (ch != '\r') return false;
    TWindowManager* manager = TheWindowManager();
    if (manager == nullptr) return true;
    // With no window in focus, the modal window itself receives the default action.
    TWindow* receiver = manager->GetFocus() != nullptr ? manager->GetFocus() : this;
    manager->SendMessage(receiver, new TMessage(kDefaultAction, TString("")));
    return true;
}

void TModalWindow::AddTask(TTask* task)
{
    if (task != nullptr) mTasks.Add(task);
}

bool TModalWindow::RemoveTask(TTask* task)
{
    return mTasks.Remove(task);
}

void TModalWindow::RunTasks(int phase)
{
    mTasks.RunTasks(phase);
}
