// Work that happens over time: tasks run by phase from task lists, timed tasks due on a
// pausable clock, and the clock itself. Main thread only.
#pragma once
#include <cstdint>
#include <limits>
#include <list>

class TTaskList;

// The answer of a task without a time of its own: it runs on every pass, or waits for something
// other than time. A loop that sleeps between passes still passes at least once a frame.
constexpr int32_t kNoDueTime = std::numeric_limits<int32_t>::max();

// The platform clock (TPlatform::GetTime) that clocks, and timed tasks without a clock, read.
// The platform installs it; until then the monotonic clock serves. Tests install a fake.
using TTimeSource = int32_t (*)();
void SetPlatformTimeSource(TTimeSource source);
// The current platform time in milliseconds.
int32_t PlatformTime();

// A unit of work kept in a task list. Deleting a task takes it out of its list, so a task may
// be deleted at any time, during a pass of its list included.
class TTask {
public:
    TTask() = default;
    virtual ~TTask();
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    // Whether the task wants to run in this pass; default always.
    virtual bool IsReady(int phase);
    // Does the work; false means finished, and the list deletes the task.
    virtual bool Run() = 0;
    // Milliseconds until the task wants to run (0: at the next pass), for a loop that sleeps
    // until then; default kNoDueTime (ready on every pass, so no pass is owed to it).
    virtual int32_t GetTimeUntilDue();

    // The list that owns the task, or null.
    TTaskList* GetList() const { return mList; }

protected:
    // Set while Run is on the stack, so the run can tell when the task was deleted under it.
    bool* mDeletedDuringRun = nullptr;

private:
    friend class TTaskList;
    TTaskList* mList = nullptr;
    std::list<TTask*>::iterator mEntry;
};

// A clock on the platform time that can be stopped; its time stands still while stopped.
class TClock {
public:
    // Stopped, never started, reading 0.
    TClock() = default;
    virtual ~TClock() = default;

    // Milliseconds: frozen while stopped, else platform time - start - paused total.
    int32_t GetTime() const;
    // Runs the clock; a later start resumes from the time at which it stopped.
    void Start();
    // Freezes the clock at its current time.
    void Stop();
    // Back to 0 and stopped; the next Start counts from 0.
    void Reset();
    bool IsStopped() const { return mStopped; }

private:
    bool mStopped = true;
    bool mStartedOnce = false;
    uint32_t mStart = 0;
    int32_t mFrozen = 0;
    int32_t mPausedTotal = 0;
};

// A task due at a time on a clock (the platform clock without one); Step does the work.
class TTimedTask : public TTask {
public:
    static constexpr int32_t kLargeBackupMs = 100;  // running this early is logged

    // Due at once: next = the clock's current time.
    explicit TTimedTask(TClock* clock = nullptr);
    ~TTimedTask() override;

    // Scheduled and due (current time - next >= 0), in either phase.
    bool IsReady(int phase) override;
    // Runs Step, and with catch up as often as the time behind requires.
    bool Run() override;
    // Until the due time on the task's clock; kNoDueTime while unscheduled, while its stopped
    // clock holds it, or when a run without a period left it due (it polls: any pass serves it).
    int32_t GetTimeUntilDue() override;
    // The task's work; false means finished.
    virtual bool Step() = 0;

    // The time of the task's clock.
    int32_t GetCurrentTime() const;
    // next = (fromNow or unscheduled ? now : next) + delay; repeats every delay when repeat.
    void Schedule(int32_t delay, bool repeat, bool fromNow, bool catchUp);
    // Current time - next, or -1 when not scheduled.
    int32_t GetTimePastDue() const;
    // Never due until scheduled again.
    void Unschedule();
    // Whether the task has a due time (a due time of -1 is a real time).
    bool IsScheduled() const { return mScheduled; }
    // Moves the task to another clock (null: the platform clock) keeping its time past due.
    void SetClock(TClock* clock);
    TClock* GetClock() const { return mClock; }
    // The due time, meaningful while scheduled.
    int32_t GetNext() const { return mNext; }

private:
    int32_t mNext = 0;
    int32_t mPeriod = 0;
    bool mFromNow = false;
    bool mCatchUp = false;
    bool mScheduled = true;
    bool mPolling = false;  // its last run left it due without a period, and no schedule came since
    TClock* mClock = nullptr;
};

// An ordered list of tasks that owns them. Tasks may be added, removed or deleted while the
// list runs: removed entries are left empty and swept when the outermost pass ends.
class TTaskList {
public:
    TTaskList() = default;
    virtual ~TTaskList();
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    // Appends the task at the end; the list owns it. A task in another list moves here.
    void Add(TTask* task);
    // Runs every ready task once, front to back, tasks added during the pass included;
    // a task whose Run returns false is deleted.
    void RunTasks(int phase);
    // Unlinks the task without deleting it (ownership returns to the caller); false when absent.
    bool Remove(TTask* task);
    // Deletes every task.
    void Clear();
    // Tasks in the list.
    int Count() const { return mCount; }
    // The soonest GetTimeUntilDue of its tasks; kNoDueTime when none has a time.
    int32_t GetTimeUntilDue() const;

private:
    friend class TTask;
    void Unlink(TTask* task);
    void Sweep();

    std::list<TTask*> mEntries;  // null entries are tasks unlinked during a pass
    int mCount = 0;
    int mPassDepth = 0;
};
