// The cursor thread: keeps the software pointer moving while the game thread is busy.
#include <condition_variable>
#include <mutex>

#include "platform/platformdata.h"
#include "windowmanager.h"

namespace {

constexpr uint32_t kCursorIdleSleepMs = 250;
constexpr uint32_t kCursorActiveSleepMs = 16;

std::condition_variable& CursorWake()
{
    static std::condition_variable wake;
    return wake;
}

void CursorThreadProc(TPlatformData* data)
{
    std::unique_lock lock(CursorMutex());
    while (!data->mCursorThreadStop) {
        uint32_t sleep = kCursorActiveSleepMs;
        if (data->mDisplayHandler != nullptr && data->mWindowManager != nullptr &&
            !data->mWindowManager->IsMoviePlaying() && data->mDisplayHandler->UpdateMouseCursor(-1, -1).x == -1) {
            sleep = kCursorIdleSleepMs;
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
