#include "task.h"

#include <algorithm>

#include "debug.h"
#include "sys/clock.h"

namespace {

int32_t MonotonicTime()
{
    return static_cast<int32_t>(sys::TimeMs());
}

TTimeSource gTimeSource = MonotonicTime;

// a - b on the wrapping millisecond clock.
int32_t TimeDifference(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t TimeSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

void SetPlatformTimeSource(TTimeSource source)
{
    gTimeSource = source ? source : MonotonicTime;
}

int32_t PlatformTime()
{
    return gTimeSource();
}

// ---- TTask ----

TTask::~TTask()
{
    if (mDeletedDuringRun)
        *mDeletedDuringRun = true;
    if (mList)
        mList->Unlink(this);
}

bool TTask::IsReady(int)
{
    return true;
}

int32_t TTask::GetTimeUntilDue()
{
    return kNoDueTime;
}

// ---- TClock ----

int32_t TClock::GetTime() const
{
    if (mStopped)
        return mFrozen;
    return static_cast<int32_t>(static_cast<uint32_t>(PlatformTime()) - mStart - static_cast<uint32_t>(mPausedTotal));
}

void TClock::Start()
{
    if (!mStopped)
        return;
    const uint32_t now = static_cast<uint32_t>(PlatformTime());
    if (!mStartedOnce) {
        mStartedOnce = true;
        mStart = now;
        mPausedTotal = 0;
        mFrozen = 0;
    } else {
        mPausedTotal = static_cast<int32_t>(now - static_cast<uint32_t>(mFrozen) - mStart);
    }
    mStopped = false;
}

void TClock::Stop()
{
    if (mStopped)
        return;
    mFrozen = GetTime();
    mStopped = true;
}

void TClock::Reset()
{
    mStart = static_cast<uint32_t>(PlatformTime());
    mFrozen = 0;
    mPausedTotal = 0;
    mStopped = true;
}

// ---- TTimedTask ----

TTimedTask::TTimedTask(TClock* clock) : mClock(clock)
{
    mNext = GetCurrentTime();
}

TTimedTask::~TTimedTask() = default;

int32_t TTimedTask::GetCurrentTime() const
{
    return mClock ? mClock->GetTime() : PlatformTime();
}

bool TTimedTask::IsReady(int)
{
    return mScheduled && TimeDifference(GetCurrentTime(), mNext) >= 0;
}

void TTimedTask::Schedule(int32_t delay, bool repeat, bool fromNow, bool catchUp)
{
    mFromNow = fromNow;
    mCatchUp = catchUp;
    const int32_t base = (fromNow || !mScheduled) ? GetCurrentTime() : mNext;
    mNext = TimeSum(base, delay);
    mPeriod = repeat ? delay : 0;
    mScheduled = true;
    mPolling = false;
}

int32_t TTimedTask::GetTimePastDue() const
{
    if (!mScheduled)
        return -1;
    return TimeDifference(GetCurrentTime(), mNext);
}

void TTimedTask::Unschedule()
{
    mScheduled = false;
    mNext = -1;
}

int32_t TTimedTask::GetTimeUntilDue()
{
    if (!mScheduled || mPolling)
        return kNoDueTime;
    const int32_t until = TimeDifference(mNext, GetCurrentTime());
    if (until <= 0)
        return 0;
    return mClock != nullptr && mClock->IsStopped() ? kNoDueTime : until;
}

void TTimedTask::SetClock(TClock* clock)
{
    if (!mScheduled) {
        mClock = clock;
        return;
    }
    const int32_t pastDue = GetTimePastDue();
    mClock = clock;
    mNext = TimeDifference(GetCurrentTime(), pastDue);
}

bool TTimedTask::Run()
{
    const int32_t now = GetCurrentTime();
    const int32_t early = TimeDifference(mNext, now);
    if (early > kLargeBackupMs)
        DebugLog("LARGE Backup: %d", early);

    bool deleted = false;
    bool* const outerFlag = mDeletedDuringRun;  // a nested Run of the same task keeps the outer one
    mDeletedDuringRun = &deleted;
    bool result;
    do {
        mNext = TimeSum(mFromNow ? now : mNext, mPeriod);
        result = Step();
        if (deleted) {
            if (outerFlag)
                *outerFlag = true;
            return false;
        }
        // Without a period a late task would never catch up, so it runs once.
    } while (result && mCatchUp && mPeriod > 0 && mScheduled && TimeDifference(mNext, now) < 0);
    mDeletedDuringRun = outerFlag;
    // Due again without a period (a wait of 0, a one-shot left as it was): it runs on every
    // pass. A period that fell behind is due for real.
    mPolling = mScheduled && mPeriod == 0 && TimeDifference(mNext, GetCurrentTime()) <= 0;
    return result;
}

// ---- TTaskList ----

TTaskList::~TTaskList()
{
    Clear();
}

void TTaskList::Add(TTask* task)
{
    if (!task)
        return;
    if (task->mList) {
        ASSERT(task->mList == nullptr && "task already in a list");
        task->mList->Unlink(task);
    }
    task->mList = this;
    task->mEntry = mEntries.insert(mEntries.end(), task);
    ++mCount;
}

void TTaskList::Unlink(TTask* task)
{
    // During a pass the entry stays (empty) so that the walk's position remains valid.
    if (mPassDepth > 0)
        *task->mEntry = nullptr;
    else
        mEntries.erase(task->mEntry);
    task->mList = nullptr;
    --mCount;
}

bool TTaskList::Remove(TTask* task)
{
    if (!task || task->mList != this)
        return false;
    Unlink(task);
    return true;
}

void TTaskList::RunTasks(int phase)
{
    ++mPassDepth;
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        TTask* task = *it;
        if (!task || !task->IsReady(phase))
            continue;
        const bool keep = task->Run();
        // The task may have been removed or deleted while it ran; then its entry is empty.
        if (!keep && *it == task)
            delete task;
    }
    --mPassDepth;
    if (mPassDepth == 0)
        Sweep();
}

int32_t TTaskList::GetTimeUntilDue() const
{
    int32_t soonest = kNoDueTime;
    for (TTask* task : mEntries) {
        if (task != nullptr && soonest > 0)
            soonest = std::min(soonest, task->GetTimeUntilDue());
    }
    return soonest;
}

void TTaskList::Sweep()
{
    mEntries.remove(nullptr);
}

void TTaskList::Clear()
{
    // A task's destructor may delete or add others, so take one entry at a time.
    ++mPassDepth;
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (TTask* task = *it)
            delete task;  // unlinks itself, leaving the entry empty
    }
    --mPassDepth;
    if (mPassDepth == 0)
        Sweep();
}
