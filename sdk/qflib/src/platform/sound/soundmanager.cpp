/*
 * Owns the playing streams and keeps them fed from a worker thread. Each worker pass takes the
 * mutex, calls Tick to update the streams, then sleeps without the mutex until the next update is
 * due. A stream that finishes on the worker is not released there but moved to the parked list,
 * where it waits for ReleaseParked; one that finishes in a Tick from another thread is released at
 * once. Volumes are the master volume times a group factor and are pushed to the active streams on
 * every change.
 */
#include "soundmanager.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <thread>

#include "debug.h"
#include "platform/sound/soundlog.h"
#include "soundstream.h"
#include "sys/audio.h"
#include "sys/clock.h"

// The recursive mutex guards the device, the volumes and both lists. It has to be recursive
// because the methods call one another while holding it.
struct TSoundManagerData {
    TSoundManager::TDeviceFactory factory;
    bool runWorker = true;
    std::unique_ptr<sys::TAudioDevice> device;
    std::list<std::shared_ptr<TSoundStream>> active;
    float masterVolume = 1.0f;
    std::map<int32_t, float> groupVolumes;
    std::thread worker;
    std::atomic<bool> quit{false};
    std::mutex wakeLock;               // only for the worker's sleep, so a quit wakes it at once
    std::condition_variable wake;
    // Finished streams taken out by the worker; they stay alive here until another call drops
    // them.
    std::list<std::shared_ptr<TSoundStream>> parked;
    std::recursive_mutex mutex;        // "TSoundManagerMutex"
};

TSoundManager::TSoundManager(TDeviceFactory factory, bool runWorker) : mData(new TSoundManagerData)
{
    mData->factory = std::move(factory);
    mData->runWorker = runWorker;
}

TSoundManager::~TSoundManager()
{
    // The worker takes the mutex on every pass, so it is joined without holding it.
    StopWorker();
    std::list<std::shared_ptr<TSoundStream>> active, parked;
    {
        std::lock_guard<std::recursive_mutex> hold(mData->mutex);
        // The lists are emptied into locals first, so a stream that calls back into the manager
        // while dying finds empty lists and not one in the middle of being cleared. The device
        // goes after the streams.
        parked.swap(mData->parked);
        active.swap(mData->active);
        // Streams die here, under the lock, telling their listeners.
        parked.clear();
        active.clear();
        mData->device.reset();
    }
    // Deleted outside the block above, because the guard must unlock the mutex before the mutex is
    // destroyed.
    delete mData;
}

bool TSoundManager::Init()
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    if (mInitialized)
        return true;
    // The new thread waits at the mutex until this method returns, so it does not see a half-made
    // state. If no device opens, the worker keeps running and a later Init may try again.
    StartWorker();
    mUpdateStart = sys::TimeMs();
    mData->device = mData->factory ? mData->factory() : sys::OpenAudioDevice();
    if (!mData->device) {
        LOG_SOUND_ERROR(sys::kAudioErrNoDriver);
        return false;
    }
    // Without a sound output the game plays on in silence, its sounds timed as if heard.
    if (!mData->device->OpenFailure().empty())
        DebugLog("No sound output could be opened (%s): the game runs silent.", mData->device->OpenFailure().c_str());
    mInitialized = true;
    return true;
}

void TSoundManager::Tick(bool fromThread)
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    if (mInitialized) {
        UpdateStreams(fromThread);
        return;
    }
    // Without a successful Init nothing can play, so streams are dropped instead of updated. Each
    // removal erases the front entry, which is what ends the loop.
    while (!mData->active.empty()) {
        TSoundStream* stream = mData->active.front().get();
        if (fromThread)
            RemoveStreamUnlocked(stream);
        else
            RemoveStream(stream);
    }
}

void TSoundManager::UpdateStreams(bool fromThread)
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    if (static_cast<uint32_t>(sys::TimeMs() - mUpdateStart) <= kUpdateIntervalMs)
        return;
    bool removed = true;
    // Removing a stream invalidates the loop over the list, so the pass breaks off and starts
    // again from the front until one runs through with nothing finished. Streams ahead of the
    // removed one are therefore updated again.
    while (removed) {
        removed = false;
        mUpdateStart = sys::TimeMs();
        for (const auto& stream : mData->active) {
            if (stream->Update(false))
                continue;
            // The raw pointer is copied out because the loop variable refers to the very list
            // entry that is about to be moved and erased.
            TSoundStream* finished = stream.get();
            if (fromThread)
                RemoveStreamUnlocked(finished);
            else
                RemoveStream(finished);
            removed = true;
            break;
        }
    }
}

uint32_t TSoundManager::GetWorkerSleepMs()
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    if (!mInitialized || sys::IsClockReplaced())
        return kWorkerSleepMs;
    const uint32_t elapsed = sys::TimeMs() - mUpdateStart;
    // Aims at the first millisecond at which UpdateStreams will act, as it needs strictly more
    // than the interval. With 10 ms of the interval left this gives 11, and when the update is
    // overdue it gives 1.
    return elapsed > kUpdateIntervalMs ? 1 : kUpdateIntervalMs + 1 - elapsed;
}

// Takes over the raw pointer. The caller must not delete it or add it twice, since a second
// shared_ptr made from it would delete the stream again.
void TSoundManager::AddStream(TSoundStream* stream)
{
    std::shared_ptr<TSoundStream> owned(stream);
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    mData->active.push_back(std::move(owned));
}

void TSoundManager::RemoveStream(TSoundStream* stream)
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    // Declared after the guard and so destroyed before it. By then the entry has left its list, so
    // calls back from the dying stream meet a consistent list.
    std::shared_ptr<TSoundStream> last;  // the stream dies when this goes, still under the lock
    const auto take = [&](std::list<std::shared_ptr<TSoundStream>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == stream) {
                last = std::move(*it);
                list.erase(it);
                return;
            }
        }
    };
    take(mData->active);
    // The worker may have parked the stream already, so both lists are searched.
    take(mData->parked);
}

// Takes no lock itself: the caller must already hold the mutex, as Tick and UpdateStreams do. The
// stream only changes lists and is not destroyed.
void TSoundManager::RemoveStreamUnlocked(TSoundStream* stream)
{
    for (auto it = mData->active.begin(); it != mData->active.end(); ++it) {
        if (it->get() == stream) {
            mData->parked.push_back(std::move(*it));
            mData->active.erase(it);
            return;
        }
    }
}

void TSoundManager::ReleaseParked()
{
    std::list<std::shared_ptr<TSoundStream>> parked;
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    parked.swap(mData->parked);
    // The local list is declared before the guard and would outlive it, so this explicit clear is
    // what makes the streams die under the lock.
    parked.clear();
}

// A group without a factor plays at the master volume. Master 0.8 with a factor of 0.5 gives 0.4.
float TSoundManager::GetVolume(int group)
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    const auto it = mData->groupVolumes.find(group);
    if (it == mData->groupVolumes.end())
        return mData->masterVolume;
    return mData->masterVolume * it->second;
}

void TSoundManager::SetMasterVolume(float volume)
{
    {
        std::lock_guard<std::recursive_mutex> hold(mData->mutex);
        mData->masterVolume = volume;
    }
    ApplyAllVolumes();
}

void TSoundManager::SetGroupVolume(int group, float factor)
{
    {
        std::lock_guard<std::recursive_mutex> hold(mData->mutex);
        mData->groupVolumes[group] = factor;
    }
    ApplyAllVolumes();
}

void TSoundManager::ApplyAllVolumes()
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    for (const auto& stream : mData->active)
        ApplyVolume(stream.get());
}

void TSoundManager::ApplyVolume(TSoundStream* stream)
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    // The temporary value is shifted towards the middle, so it stays between 0 and 1 for any
    // volume in that range: 1.0 goes through 0.95, and 0.0 through 0.05.
    const float volume = GetVolume(stream->GetGroup());
    // A first, different setting makes sure the buffer registers the change.
    stream->SetVolume(volume >= 0.5f ? volume - 0.05f : volume + 0.05f);
    stream->SetVolume(volume);
}

void TSoundManager::SetAppActive(bool active)
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    for (const auto& stream : mData->active)
        stream->ManagerPause(!active);
    if (active)
        ApplyAllVolumes();
}

// Lets a caller such as TSoundData::Play hold the lock over several steps.
std::recursive_mutex& TSoundManager::Mutex()
{
    return mData->mutex;
}

// The lock covers only the fetch, so the pointer must not be used after the manager is gone. It is
// null until Init has opened a device.
sys::TAudioDevice* TSoundManager::GetDevice()
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    return mData->device.get();
}

size_t TSoundManager::GetActiveCount()
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    return mData->active.size();
}

size_t TSoundManager::GetParkedCount()
{
    std::lock_guard<std::recursive_mutex> hold(mData->mutex);
    return mData->parked.size();
}

void TSoundManager::StartWorker()
{
    if (!mData->runWorker || mData->worker.joinable())
        return;
    // Reset before the thread starts, or a new worker would see an old quit and leave at once.
    mData->quit.store(false);
    mData->worker = std::thread([this] { RunWorker(); });
}

void TSoundManager::StopWorker()
{
    {
        // Setting the flag under the sleep lock closes the gap between the worker's last look at
        // it and its wait. Otherwise the notification could be lost and the join would last a
        // whole sleep.
        std::lock_guard<std::mutex> wakeHold(mData->wakeLock);
        mData->quit.store(true);
    }
    mData->wake.notify_all();
    if (mData->worker.joinable())
        mData->worker.join();
}

void TSoundManager::RunWorker()
{
    while (!mData->quit.load()) {
        uint32_t sleep = kWorkerSleepMs;
        {
            std::lock_guard<std::recursive_mutex> hold(mData->mutex);
            // Asked again because quit may have been set while the worker waited for the mutex.
            if (!mData->quit.load())
                Tick(true);
            sleep = GetWorkerSleepMs();
        }
        std::unique_lock<std::mutex> wakeHold(mData->wakeLock);
        mData->wake.wait_for(wakeHold, std::chrono::milliseconds(sleep), [this] { return mData->quit.load(); });
    }
}
