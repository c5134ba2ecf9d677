// A dialog or screen that can stand on the modal stack; it owns the tasks that animate the
// windows inside it, which run only while it is the top modal window.
#pragma once
#include "task.h"
#include "window.h"

class TModalWindow : public TWindow {
public:
    // Modal, takes the focus on mouse down, an empty task list.
    TModalWindow();
    // Posts kModalClosed with the identifier (while a window manager exists), then deletes the tasks.
    ~TModalWindow() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new TModalWindow(); }

    // kCloseWindow pops the top modal window; true for it, false for every other message.
    bool OnMessage(TMessage* message) override;
    // Enter sends kDefaultAction to the focus (or this window); true for Enter only.
    bool OnChar(int ch) override;

    // Appends the task (owned from now on).
    void AddTask(TTask* task);
    // Unlinks the task without deleting it; false when it is not here.
    bool RemoveTask(TTask* task);
    // Runs the ready tasks with the phase.
    void RunTasks(int phase);
    int GetTaskCount() const { return mTasks.Count(); }
    // The soonest due time of the tasks (TTaskList::GetTimeUntilDue).
    int32_t GetTimeUntilDue() const { return mTasks.GetTimeUntilDue(); }

    // The window's identifier: a per-process serial number printed "%8x".
    const TString& GetIdText() const { return mIdText; }

private:
    TTaskList mTasks;
    TString mIdText;
};
