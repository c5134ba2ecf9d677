// The part of the window system that every back end shares: the queue, the procedures,
// capture, focus, key state and the host channel.
#include "sys/window.h"

#include <cstdarg>
#include <cstdio>

#include "sys/clock.h"
#include "sys/hostchannel.h"
#include "sys/keys.h"

namespace sys {

namespace {
constexpr int kLogLineSize = 512; // longest line the window system reports
constexpr int kVkF10 = kVkF1 + 9; // alone, it is a system key

// Picks the messages whose removal from the queue updates mKeyMods. Both ranges include their
// ends, so a message number placed inside them is treated as input too.
bool IsKeyOrMouseMessage(uint32_t message)
{
    return (message >= kWmKeyDown && message <= kWmSysChar) || (message >= kWmMouseMove && message <= kWmLButtonUp);
}
} // namespace

TWindowSystem::TWindowSystem() = default;
TWindowSystem::~TWindowSystem() = default;

// The window is registered only after the back end has created it. A null procedure is refused
// first, because SendMessage calls the stored pointer without testing it.
WindowHandle TWindowSystem::CreateWindow(const TWindowParams& params, WindowProc proc)
{
    if (proc == nullptr) return kNoWindow;
    WindowHandle handle = CreateNativeWindow(params);
    if (handle == kNoWindow) return kNoWindow;
    std::lock_guard lock(mMutex);
    mWindows[handle].proc = proc;
    return handle;
}

void TWindowSystem::DestroyWindow(WindowHandle window)
{
    if (!IsOwnWindow(window)) return;
    // Both messages go out while the window is still registered, since SendMessage finds the
    // procedure through mWindows and the handler may still need GetWindowData.
    SendMessage(window, kWmDestroy, 0, 0);
    SendMessage(window, kWmNcDestroy, 0, 0);
    {
        std::lock_guard lock(mMutex);
        mWindows.erase(window);
        if (mCapture == window) mCapture = kNoWindow;
        if (mFocus == window) mFocus = kNoWindow;
        if (mHostOwnWindow == window) mHostOwnWindow = kNoWindow;
        // Queued messages for the window go with it, so none is handed out for a handle that no
        // longer exists.
        std::erase_if(mQueue, [window](const TMessage& m) { return m.window == window; });
    }
    DestroyNativeWindow(window);
}

bool TWindowSystem::IsOwnWindow(WindowHandle window) const
{
    std::lock_guard lock(mMutex);
    return window != kNoWindow && mWindows.count(window) != 0;
}

// The pointer is only stored; its owner must keep the object alive while handlers can read it.
// Unknown windows are ignored here and give null in GetWindowData.
void TWindowSystem::SetWindowData(WindowHandle window, void* data)
{
    std::lock_guard lock(mMutex);
    auto it = mWindows.find(window);
    if (it != mWindows.end()) it->second.data = data;
}

void* TWindowSystem::GetWindowData(WindowHandle window) const
{
    std::lock_guard lock(mMutex);
    auto it = mWindows.find(window);
    return it == mWindows.end() ? nullptr : it->second.data;
}

bool TWindowSystem::PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    std::lock_guard lock(mMutex);
    // Messages for the host's window bypass the local queue and go over the channel, where both
    // parameters are cut to 32 bits. The result is then that of the send.
    if (window != kNoWindow && window == mHostWindow && mHostChannel) {
        THostRecord record{message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)};
        return mHostChannel->Send(record);
    }
    if (mWindows.count(window) == 0) return false;
    TMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    mQueue.push_back(m);
    return true;
}

void TWindowSystem::PostQuitMessage(int code)
{
    std::lock_guard lock(mMutex);
    TMessage m;
    m.message = kWmQuit;
    // Widening through int64_t keeps the sign, so an exit code of -1 comes back as -1 when wParam
    // is cast to int.
    m.wParam = static_cast<uint64_t>(static_cast<int64_t>(code));
    mQueue.push_back(m);
}

// Calls the procedure directly, past the queue. The lock covers only the lookup: handlers call
// back into methods that take mMutex. An unknown window gives 0, the same as a handler that
// returns 0.
int64_t TWindowSystem::SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(mMutex);
        auto it = mWindows.find(window);
        if (it == mWindows.end()) return 0;
        proc = it->second.proc;
    }
    return proc(window, message, wParam, lParam);
}

// Gathers host records and native input first, then returns the oldest queued message. Paint is
// not queued but made up from paintPending when the queue is empty, so input always goes before
// drawing.
bool TWindowSystem::PeekMessage(TMessage* out, bool remove)
{
    if (out == nullptr) return false;
    PollHostChannel();
    PumpInput();
    std::lock_guard lock(mMutex);
    if (!mQueue.empty()) {
        *out = mQueue.front();
        if (remove) {
            mQueue.pop_front();
            // Modifiers follow the messages taken out, not the keyboard's present state, so
            // IsKeyDown answers for the moment of the input being handled. A peek without removal
            // leaves them alone.
            if (IsKeyOrMouseMessage(out->message)) mKeyMods = out->keyMods;
        }
        return true;
    }
    for (const auto& [handle, entry] : mWindows) {
        if (!entry.paintPending) continue;
        *out = TMessage{};
        out->window = handle;
        out->message = kWmPaint;
        // The flag stays set even when remove is true; until ValidateWindow clears it, the same
        // paint message is returned again.
        return true;
    }
    return false;
}

// Call this after removing the key message and before the next peek. Only key-down messages
// carrying a character produce one; the copy keeps the modifiers, and its cleared ch stops it from
// being translated again.
void TWindowSystem::TranslateMessage(const TMessage& message)
{
    if (message.ch == 0) return;
    uint32_t charMessage = 0;
    if (message.message == kWmKeyDown) charMessage = kWmChar;
    if (message.message == kWmSysKeyDown) charMessage = kWmSysChar;
    if (charMessage == 0) return;
    TMessage m = message;
    m.message = charMessage;
    m.wParam = message.ch;
    m.ch = 0;
    std::lock_guard lock(mMutex);
    // The character is the next message, ahead of anything queued since.
    mQueue.push_front(m);
}

int64_t TWindowSystem::DispatchMessage(const TMessage& message)
{
    if (message.message == kWmQuit) return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

// Fallback for messages a window does not handle. Validating on paint is essential: otherwise the
// pending flag would produce paint messages without end.
int64_t TWindowSystem::DefWindowProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    (void)wParam;
    (void)lParam;
    switch (message) {
        case kWmPaint: ValidateWindow(window); return 0;
        case kWmNcHitTest: return kHitClient;
        case kWmClose: DestroyWindow(window); return 0;
        default: return 0;
    }
}

void TWindowSystem::ValidateWindow(WindowHandle window)
{
    std::lock_guard lock(mMutex);
    auto it = mWindows.find(window);
    if (it != mWindows.end()) it->second.paintPending = false;
}

// A flag rather than a queued message, so several invalidations before the next paint result in
// one paint.
void TWindowSystem::InvalidateWindow(WindowHandle window)
{
    std::lock_guard lock(mMutex);
    auto it = mWindows.find(window);
    if (it != mWindows.end()) it->second.paintPending = true;
}

// Knows only the three modifier keys; any other key reads as up.
bool TWindowSystem::IsKeyDown(int vk) const
{
    std::lock_guard lock(mMutex);
    switch (vk) {
        case kVkShift: return (mKeyMods & kKeyModShift) != 0;
        case kVkControl: return (mKeyMods & kKeyModControl) != 0;
        case kVkMenu: return (mKeyMods & kKeyModAlt) != 0;
        default: return false;
    }
}

void TWindowSystem::SetCapture(WindowHandle window)
{
    WindowHandle previous;
    {
        std::lock_guard lock(mMutex);
        if (mWindows.count(window) == 0) return;
        previous = mCapture;
        mCapture = window;
    }
    // The native call and the notice run outside the lock, as the old holder's procedure may call
    // back in. It learns the new holder from lParam; taking capture again for the same window
    // sends nothing.
    NativeCapture(window, true);
    if (previous != kNoWindow && previous != window) {
        SendMessage(previous, kWmCaptureChanged, 0, static_cast<int64_t>(window));
    }
}

void TWindowSystem::ReleaseCapture()
{
    WindowHandle previous;
    {
        std::lock_guard lock(mMutex);
        previous = mCapture;
        // Cleared before the notice goes out, so a handler that calls ReleaseCapture in response
        // finds no holder and returns at once.
        mCapture = kNoWindow;
    }
    if (previous == kNoWindow) return;
    NativeCapture(previous, false);
    SendMessage(previous, kWmCaptureChanged, 0, 0);
}

WindowHandle TWindowSystem::GetCapture() const
{
    std::lock_guard lock(mMutex);
    return mCapture;
}

// Arms a single leave message: PointerLeft clears the flag when it queues one, so a window must
// ask again for the next.
void TWindowSystem::TrackMouseLeave(WindowHandle window)
{
    std::lock_guard lock(mMutex);
    auto it = mWindows.find(window);
    if (it != mWindows.end()) it->second.trackLeave = true;
}

void TWindowSystem::SetFocus(WindowHandle window)
{
    {
        std::lock_guard lock(mMutex);
        if (mWindows.count(window) == 0) return;
        mFocus = window;
    }
    NativeFocus(window);
}

WindowHandle TWindowSystem::GetFocus() const
{
    std::lock_guard lock(mMutex);
    return mFocus;
}

// Takes ownership of the channel, replacing one already attached. hostWindow is the handle whose
// posts go to the host; ownWindow receives the host's user commands.
void TWindowSystem::AttachHostChannel(std::unique_ptr<THostChannel> channel, WindowHandle hostWindow,
                                      WindowHandle ownWindow)
{
    std::lock_guard lock(mMutex);
    mHostChannel = std::move(channel);
    mHostWindow = hostWindow;
    mHostOwnWindow = ownWindow;
}

bool TWindowSystem::HasHostChannel() const
{
    std::lock_guard lock(mMutex);
    return mHostChannel != nullptr;
}

void TWindowSystem::SetLogSink(LogSink sink)
{
    mLogSink = sink;
}

void TWindowSystem::QueueMessage(const TMessage& message)
{
    std::lock_guard lock(mMutex);
    if (mWindows.count(message.window) == 0) return;
    // Only the newest position of a run of moves matters.
    if (message.message == kWmMouseMove && !mQueue.empty() && mQueue.back().message == kWmMouseMove &&
        mQueue.back().window == message.window) {
        mQueue.back() = message;
        return;
    }
    mQueue.push_back(message);
}

// Builds the key message from the back end's key data. Auto-repeats arrive as separate messages,
// so the count in the low bits of lParam is always 1.
void TWindowSystem::QueueKey(WindowHandle window, int vk, bool extended, int scan, bool down, bool repeat,
                             uint32_t mods, char32_t layoutChar)
{
    if (vk == 0) return;
    bool alt = (mods & kKeyModAlt) != 0;
    // Alt itself is tested by key code as well, so its release is still a system key when mods no
    // longer contains Alt.
    bool system = alt || vk == kVkF10 || vk == kVkMenu;
    TMessage m;
    m.window = window;
    m.message = down ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
    m.wParam = static_cast<uint64_t>(vk);
    // The scan code fills bits 16 to 23: a first press of scan 0x1E without modifiers gives
    // 0x1E0001. The flags below are added on top, and a release always counts as previously down.
    m.lParam = 1 | (static_cast<int64_t>(scan & 0xFF) << 16);
    if (extended) m.lParam |= kKeyDataExtended;
    if (alt) m.lParam |= kKeyDataAltHeld;
    if (repeat || !down) m.lParam |= kKeyDataWasDown;
    if (!down) m.lParam |= kKeyDataReleased;
    m.keyMods = mods;
    m.ch = down ? CharForKey(vk, mods, layoutChar) : 0;
    QueueMessage(m);
}

void TWindowSystem::PointerLeft(WindowHandle window)
{
    std::lock_guard lock(mMutex);
    auto it = mWindows.find(window);
    if (it == mWindows.end() || !it->second.trackLeave) return;
    // trackLeave stays armed here, so a later call after the capture has ended can still queue the
    // message.
    if (mCapture == window) return; // reported when the capture ends outside
    it->second.trackLeave = false;
    TMessage m;
    m.window = window;
    m.message = kWmMouseLeave;
    mQueue.push_back(m);
}

void TWindowSystem::Log(const char* format, ...)
{
    const LogSink sink = mLogSink;
    if (sink == nullptr) return;
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator, so the sink always gets a complete
    // string.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}

// Sleeps for the full time; input that arrives meanwhile does not cut it short.
void TWindowSystem::WaitForInput(uint32_t ms)
{
    SleepMs(ms);
}

// Gives -1 when no channel is attached.
int TWindowSystem::HostChannelDescriptor() const
{
    std::lock_guard lock(mMutex);
    return mHostChannel ? mHostChannel->Descriptor() : -1;
}

// Turns records from the host into local messages. They are collected under the lock and handled
// after it, because PostMessage and PostQuitMessage lock mMutex themselves.
void TWindowSystem::PollHostChannel()
{
    std::vector<THostRecord> records;
    int malformed = 0;
    bool open;
    WindowHandle own;
    {
        std::lock_guard lock(mMutex);
        if (!mHostChannel) return;
        open = mHostChannel->Receive(&records, &malformed);
        own = mHostOwnWindow;
        // Dropping the closed channel here makes later polls return early, so the closing is
        // reported once.
        if (!open) mHostChannel.reset();
    }
    if (malformed > 0) Log("Host channel: dropped %d malformed record(s)", malformed);
    for (const THostRecord& record : records) {
        if (record.message == hostwire::kMessageQuit) {
            PostQuitMessage(static_cast<int>(record.param1));
        } else if (record.message == hostwire::kMessageUser) {
            if (!PostMessage(own, kWmUser, record.param1, static_cast<int64_t>(record.param2))) {
                Log("Host channel: no window for command %u", record.param1);
            }
        } else {
            Log("Host channel: ignored record with message 0x%x", record.message);
        }
    }
    // Comes after the loop, so commands received together with the closing are queued ahead of the
    // quit message.
    if (!open) {
        Log("Host channel closed: quitting");
        PostQuitMessage(0);
    }
}

} // namespace sys
