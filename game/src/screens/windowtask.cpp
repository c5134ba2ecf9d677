#include "screens/windowtask.h"

#include "window.h"

// Zero-sized and hidden: never drawn, never hit, never grows its parent.
class TWindowTaskTie : public TWindow {
public:
    explicit TWindowTaskTie(TWindowTask* task) : mTask(task) { SetVisible(false); }
    // The window is dying (or dropped its children): the task ends with it. Only a task list
    // owns its tasks; a task held elsewhere just loses its window.
    ~TWindowTaskTie() override
    {
        if (mTask == nullptr) return;
        mTask->mTie = nullptr;
        mTask->mWindow = nullptr;
        if (mTask->GetList() != nullptr) delete mTask;  // its list lets go of it
    }
    void Release() { mTask = nullptr; }

private:
    TWindowTask* mTask;
};

TWindowTask::TWindowTask(TWindow* window) : mWindow(window)
{
    if (mWindow == nullptr) return;
    mTie = new TWindowTaskTie(this);
    mWindow->AddChild(mTie, false);
}

TWindowTask::~TWindowTask()
{
    if (mTie == nullptr) return;
    mTie->Release();
    if (TWindow* parent = mTie->GetParent()) parent->RemoveChild(mTie);
    delete mTie;
}
