// The sound manager: the sound device, every playing stream, the master and group volumes,
// and a worker thread that keeps the streams fed.
//
// Every operation of the manager and of its streams takes one recursive mutex, because the
// main thread and the worker both touch the streams. The device's mixer never takes it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace sys {
class TAudioDevice;
}

class TSoundStream;
struct TSoundManagerData;

class TSoundManager {
public:
    static constexpr uint32_t kUpdateIntervalMs = 500;  // streams are refilled after this long
    static constexpr uint32_t kWorkerSleepMs = 50;      // the worker's pause without a due refill to wait for

    using TDeviceFactory = std::function<std::unique_ptr<sys::TAudioDevice>()>;

    // factory opens the device in Init (default: the desktop's output, else a silent one);
    // runWorker false leaves Tick to the caller (tests drive it with a virtual clock).
    explicit TSoundManager(TDeviceFactory factory = {}, bool runWorker = true);
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // Starts the worker and opens the device; later calls return true at once.
    bool Init();
    bool IsInitialized() const { return mInitialized; }

    // One pass of the worker: removes every stream before Init succeeded, else UpdateStreams.
    void Tick(bool fromThread);
    // Refills the streams when more than kUpdateIntervalMs passed; removes finished ones.
    void UpdateStreams(bool fromThread);
    // How long the worker may sleep after a pass: until the next refill falls due on the system
    // clock; kWorkerSleepMs before Init and on a replaced clock, which may run ahead of real time.
    uint32_t GetWorkerSleepMs();

    // Takes ownership of a new stream (its constructor calls this).
    void AddStream(TSoundStream* stream);
    // Removes a stream from the active and parked lists, releasing it.
    void RemoveStream(TSoundStream* stream);
    // Moves a stream from the active list to the parked list (the worker, under the lock).
    void RemoveStreamUnlocked(TSoundStream* stream);
    // Releases the parked streams (main thread, every idle turn).
    void ReleaseParked();

    // Master volume × the group's factor, or the master volume for a group without one.
    float GetVolume(int group);
    // Master volume 0..1; applied to every stream.
    void SetMasterVolume(float volume);
    // Factor of a group; applied to every stream.
    void SetGroupVolume(int group, float factor);
    void ApplyAllVolumes();
    void ApplyVolume(TSoundStream* stream);
    // Pauses every stream while the application is inactive and resumes them after.
    void SetAppActive(bool active);

    // The lock of every sound operation.
    std::recursive_mutex& Mutex();
    // The device, or null before Init succeeded.
    sys::TAudioDevice* GetDevice();
    // Streams that exist (active) and that wait for release (parked).
    size_t GetActiveCount();
    size_t GetParkedCount();

private:
    void StartWorker();
    void StopWorker();
    void RunWorker();

    TSoundManagerData* mData;
    uint32_t mUpdateStart = 0;  // monotonic start of the update timer
    bool mInitialized = false;
};
