// The cursor thread: keeps the software pointer moving while the game thread is busy.
#include <condition_variable>
#include <mutex>

#include "platform/platformdata.h"
#include "windowmanager.h"

namespace {

constexpr uint32_t kCursorIdleSleepMs = 250;
constexpr uint32_t kCursorActiveSleepMs = 16;
// A pointer that stayed put this many turns is looked at less often: the game thread moves the
// cursor itself on every pointer message, so this thread matters only while that one is busy.
constexpr int kCursorStillTurns = 30;
constexpr uint32_t kCursorStillSleepMs = 100;

std::condition_variable& CursorWake()
{
    static std::condition_variable wake;
    return wake;
}

void CursorThreadProc(TPlatformData* data)
{
    std::unique_lock lock(CursorMutex());
    TIntPoint last{-1, -1};
    int stillTurns = 0;
    while (!data->mCursorThreadStop) {
        uint32_t sleep = kCursorActiveSleepMs;
        if (data->mDisplayHandler != nullptr && data->mWindowManager != nullptr &&
            !data->mWindowManager->IsMoviePlaying()) {
            const TIntPoint at = data->mDisplayHandler->UpdateMouseCursor(-1, -1);
            stillTurns = at.x == last.x && at.y == last.y ? stillTurns + 1 : 0;
            last = at;
            if (at.x == -1)
                sleep = kCursorIdleSleepMs;
            else if (stillTurns >= kCursorStillTurns)
                sleep = kCursorStillSleepMs;
        }
        CursorWake().wait_for(lock, std::chrono::milliseconds(sleep),
                              [data] { return data->mCursorThreadStop.load(); });
    }
}

} // namespace

// The cursor thread and a handler replacement never overlap: the thread calls the handler
// under this lock, and SetDisplayHandler swaps it under the same lock.
std::mutex& CursorMutex()
{
    static std::mutex mutex;
    return mutex;
}

void StartCursorThread(TPlatformData* data)
{
    data->mCursorThreadStop = false;
    data->mCursorThread = std::thread(CursorThreadProc, data);
}

void StopCursorThread(TPlatformData* data)
{
    if (data->mCursorThread.joinable()) {
        {
            std::lock_guard lock(CursorMutex());
            data->mCursorThreadStop = true;
        }
        CursorWake().notify_all();
        data->mCursorThread.join();
    }
}
