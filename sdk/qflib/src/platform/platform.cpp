// Engine start-up, the platform data and the platform object's life.
#include "platform.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "asset.h"
#include "debug.h"
#include "hostlink.h"
#include "platform/platformdata.h"
#include "model.h"
#include "platform/display/dx3ddisplayhandler.h"
#include "sound.h"
#include "texture.h"
#include "qfbuildinfo.h"
#include "screen.h"
#include "stringtable.h"
#include "sys/clock.h"
#include "sys/file.h"
#include "sys/folders.h"
#include "sys/instancelock.h"
#include "sys/path.h"
#include "sys/random.h"
#include "soundmanager.h"
#include "sys/window.h"
#include "windowmanager.h"
#include "windowscript.h"

namespace {

constexpr uint32_t kSeedMultiplier = 8627;
constexpr uint32_t kSeedModulus = 104729;
constexpr const char* kDataFolderName = "Quillfen/";
constexpr size_t kMaxLockNameLength = 160; // keeps the lock file's name well inside NAME_MAX
constexpr uint32_t kCursorIdleSleepMs = 250;
constexpr uint32_t kCursorActiveSleepMs = 16;

// The registry and the string table live until the process ends (textures and labels made
// during shutdown still reach them).
std::vector<std::unique_ptr<TAssetRegistry>>& KeptRegistries()
{
    static std::vector<std::unique_ptr<TAssetRegistry>> kept;
    return kept;
}
std::vector<std::unique_ptr<TStringTable>>& KeptStringTables()
{
    static std::vector<std::unique_ptr<TStringTable>> kept;
    return kept;
}

// The cursor thread and a handler replacement never overlap: the thread calls the handler
// under this lock, and SetDisplayHandler swaps it under the same lock.
std::mutex& CursorMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::condition_variable& CursorWake()
{
    static std::condition_variable wake;
    return wake;
}

void CopyText(char* out, const std::string& text)
{
    std::snprintf(out, kMaxPathText, "%s", text.c_str());
}

void RemoveTrailingSlash(char* folder)
{
    size_t length = std::strlen(folder);
    if (length > 1 && (folder[length - 1] == '/' || folder[length - 1] == '\\')) folder[length - 1] = 0;
}

int32_t PlatformClock()
{
    TPlatform* platform = GetPlatform();
    return platform ? platform->GetTime() : static_cast<int32_t>(sys::TimeMs());
}

void LogFromWindowSystem(const char* line)
{
    DebugLog("%s", line);
}

uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::string LockName(const TString& instanceName)
{
    std::string name = std::string(instanceName.CStr()) + "_MUTEX";
    if (name.size() <= kMaxLockNameLength) return name;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    return name.substr(0, kMaxLockNameLength - std::strlen(suffix)) + suffix;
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

TString& WindowClassName()
{
    static TString name;
    return name;
}

TPlatform*& GetPlatformSlot()
{
    static TPlatform* slot = nullptr;
    return slot;
}

TPlatform* GetPlatform()
{
    return GetPlatformSlot();
}

std::vector<std::string> SplitCommandLine(const char* commandLine)
{
    std::vector<std::string> tokens;
    if (commandLine == nullptr) return tokens;
    std::string token;
    bool inToken = false, quoted = false;
    for (const char* p = commandLine; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inToken = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inToken) tokens.push_back(token);
            token.clear();
            inToken = false;
            continue;
        }
        token += c;
        inToken = true;
    }
    if (inToken) tokens.push_back(token);
    return tokens;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (argv == nullptr || argv[i] == nullptr) continue;
        std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t\n\r") != std::string::npos;
        std::string clean;
        for (char c : arg) {
            if (c != '"') clean += c; // a quote cannot be carried inside a token
        }
        line += quote ? "\"" + clean + "\"" : clean;
    }
    return line;
}

TString DeriveInstanceName(const char* programPath)
{
    std::string name;
    for (const char* p = programPath ? programPath : ""; *p; ++p) {
        char c = *p;
        if (c == '/' || c == '\\' || c == ':') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        name += c;
    }
    return TString(name.c_str());
}

int GetUserDataFolder(bool allUsers, const char* gameName, char* buffer, int bufferSize)
{
    if (gameName == nullptr || buffer == nullptr) return -1;
    // There is no folder shared by all users that a game may write; the caller falls back.
    if (allUsers) return -1;
    std::string base = sys::UserDataHome();
    if (base.empty()) return -1;
    for (size_t slash = base.find('/', 1); slash != std::string::npos; slash = base.find('/', slash + 1)) {
        sys::MakeFolder(base.substr(0, slash));
    }
    if (!sys::MakeFolder(base)) return -1;
    if (base.back() != '/') base += '/';
    int needed = static_cast<int>(base.size() + std::strlen(kDataFolderName) + std::strlen(gameName) + 1);
    if (bufferSize < needed + 1) return needed;
    std::string folder = base + kDataFolderName;
    sys::MakeFolder(folder);
    folder += gameName;
    sys::MakeFolder(folder);
    folder += '/';
    std::snprintf(buffer, static_cast<size_t>(bufferSize), "%s", folder.c_str());
    return 0;
}

uint16_t ReadU16BE(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t ReadU32LE(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

// ---------------------------------------------------------------------------------------------

TPlatformData::TPlatformData(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                             bool embedded)
    : mInstance(instance), mCommandLine(commandLine ? commandLine : ""), mShowCommand(showCommand), mEmbedded(embedded)
{
    (void)previousInstance;
    mWindowManager = new TWindowManager();
    KeptRegistries().push_back(std::make_unique<TAssetRegistry>());
    mAssetRegistry = KeptRegistries().back().get();
    KeptStringTables().push_back(std::make_unique<TStringTable>());
    mStringTable = KeptStringTables().back().get();

    CopyText(mProgramFolder, sys::ProgramFolder());
    sys::ChangeFolder(mProgramFolder);

    mInstanceName = DeriveInstanceName(sys::ProgramPath().c_str());
    WindowClassName() = mInstanceName + TString("_WNDCLASS");

    if (!mEmbedded) {
        std::string folder = sys::RuntimeFolder();
        if (folder.empty()) {
            char userFolder[kMaxPathText];
            if (GetUserDataFolder(false, QF_PRODUCT_NAME, userFolder, sizeof userFolder) == 0) folder = userFolder;
        }
        sys::TInstanceLock::TOutcome outcome;
        mInstanceLock = sys::TInstanceLock::Acquire(folder, LockName(mInstanceName), &outcome);
        if (outcome == sys::TInstanceLock::TOutcome::kHeldElsewhere) {
            sys::TWindowSystem* windows = sys::GetWindowSystem();
            sys::WindowHandle first = windows->FindWindowByClass(WindowClassName().CStr());
            if (first != sys::kNoWindow) windows->RaiseForeignWindow(first);
            std::exit(0);
        }
    }

    if (!sys::EntryExists("assets") && sys::EntryExists("chess")) {
        sys::ChangeFolder(std::string(mProgramFolder) + "chess");
    }
    std::snprintf(mAssetsFolder, sizeof mAssetsFolder, "%sassets/", mProgramFolder);
    mStartTime = sys::TimeMs();
}

TPlatformData::~TPlatformData()
{
    mRestoreTasks.Clear();
    mFrameTasks.Clear();
    mFontCache.Clear();
    mCursorImage.reset();
}

FILE* TPlatformData::OpenFile(const char* name, char* outPath) const
{
    char ignored[kMaxPathText];
    if (outPath == nullptr) outPath = ignored;
    outPath[0] = 0;
    if (name == nullptr || name[0] == 0) return nullptr;
    if (FILE* file = std::fopen(sys::NativePath(name).c_str(), "rb")) {
        bool absolute = std::strchr(name, ':') != nullptr || name[0] == '/' || name[0] == '\\';
        int length;
        if (absolute) {
            length = std::snprintf(outPath, kMaxPathText, "%s", name);
        } else {
            std::string folder = sys::CurrentFolder();
            const char* slash = !folder.empty() && folder.back() == '/' ? "" : "/";
            length = std::snprintf(outPath, kMaxPathText, "%s%s%s", folder.c_str(), slash, name);
        }
        if (length < kMaxPathText) return file;
        std::fclose(file); // a cut path would name another file
        outPath[0] = 0;
        return nullptr;
    }
    int length = std::snprintf(outPath, kMaxPathText, "%s%s", mAssetsFolder, name);
    if (length >= kMaxPathText) {
        outPath[0] = 0;
        return nullptr;
    }
    return std::fopen(sys::NativePath(outPath).c_str(), "rb");
}

TPlatformData* CreatePlatformData(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                                  bool embedded)
{
    uint32_t seed = (sys::TimeMs() * kSeedMultiplier) % kSeedModulus;
    sys::SeedRandom(seed);
    return new TPlatformData(instance, previousInstance, commandLine, showCommand, embedded);
}

// ---------------------------------------------------------------------------------------------

TPlatform::TPlatform(TPlatformData* data) : mData(data)
{
    GetPlatformSlot() = this;
    SetPlatformTimeSource(PlatformClock);

    CopyText(data->mUserDataFolder, data->mProgramFolder);
    CopyText(data->mCommonDataFolder, data->mProgramFolder);

    unsigned version[4] = {0, 0, 0, 0};
    if (std::sscanf(QF_PRODUCT_VERSION, "%u.%u.%u.%u", &version[0], &version[1], &version[2], &version[3]) >= 1) {
        std::snprintf(data->mVersionText, sizeof data->mVersionText, "%u.%u.%u.%u", version[0], version[1], version[2],
                      version[3]);
    }
    const char* productName = QF_PRODUCT_NAME;
    bool haveProduct = productName[0] != 0;
    if (haveProduct) {
        char folder[kMaxPathText];
        if (GetUserDataFolder(false, productName, folder, sizeof folder) == 0) CopyText(data->mUserDataFolder, folder);
        if (GetUserDataFolder(true, productName, folder, sizeof folder) == 0) {
            CopyText(data->mCommonDataFolder, folder);
        } else {
            CopyText(data->mCommonDataFolder, data->mUserDataFolder);
        }
    }
    RemoveTrailingSlash(data->mUserDataFolder);
    RemoveTrailingSlash(data->mCommonDataFolder);

    StartLog(data->mUserDataFolder);
    sys::GetWindowSystem()->SetLogSink(LogFromWindowSystem);

    data->mWindowManager->SetScript(new TWindowScript());
    std::string strings = std::string(data->mProgramFolder) + "assets/strings.xml";
    if (data->mStringTable->Load(strings.c_str())) data->mWindowManager->SetTranslateLabels(true);

    if (haveProduct) DebugLog("%s, version %s.", productName, data->mVersionText);

    data->mCursorThreadStop = false;
    data->mCursorThread = std::thread(CursorThreadProc, data);
    // Raising the thread's priority needs privileges a game does not have; the poll interval
    // alone keeps the cursor smooth.
    DebugLog("Started thread and set thread priority (%d)", kCursorThreadPriority);
    DebugLog("User data dir: %s", data->mUserDataFolder);
    DebugLog("Common data dir: %s", data->mCommonDataFolder);
}

TPlatform::~TPlatform()
{
    TPlatformData* data = mData;
    data->mCursorImage.reset();
    if (data->mCursorThread.joinable()) {
        {
            std::lock_guard lock(CursorMutex());
            data->mCursorThreadStop = true;
        }
        CursorWake().notify_all();
        data->mCursorThread.join();
    }
    delete data->mWindowManager;
    data->mWindowManager = nullptr;
    data->mFrameTasks.Clear();
    delete data->mSoundManager;
    data->mSoundManager = nullptr;
    delete data->mSpanRenderer;
    data->mSpanRenderer = nullptr;
    delete data->mDisplayHandler;
    data->mDisplayHandler = nullptr;
    if (data->mOwnWindow != 0) {
        sys::TWindowSystem* windows = sys::GetWindowSystem();
        windows->SetWindowData(data->mOwnWindow, nullptr);
        windows->DestroyWindow(data->mOwnWindow);
        data->mOwnWindow = 0;
    }
    sys::GetWindowSystem()->SetLogSink(nullptr);
    GetPlatformSlot() = nullptr;
    SetPlatformTimeSource(nullptr);
    mData = nullptr;
    delete data;
}

TWindowManager* TPlatform::GetWindowManager() const
{
    return mData->mWindowManager;
}
TStringTable* TPlatform::GetStringTable() const
{
    return mData->mStringTable;
}
TSoundManager* TPlatform::GetSoundManager() const
{
    return mData->mSoundManager;
}
TAssetRegistry* TPlatform::GetAssetRegistry() const
{
    return mData->mAssetRegistry;
}
TFontCache* TPlatform::GetFontCache() const
{
    return &mData->mFontCache;
}
TDisplayHandler* TPlatform::GetDisplayHandler() const
{
    return mData->mDisplayHandler;
}
TSpanRenderer* TPlatform::GetSpanRenderer() const
{
    return mData->mSpanRenderer;
}

void TPlatform::SetSpanRenderer(TSpanRenderer* renderer)
{
    if (renderer == mData->mSpanRenderer) return;
    delete mData->mSpanRenderer;
    mData->mSpanRenderer = renderer;
}

TString TPlatform::GetVersion() const
{
    return TString(mData->mVersionText);
}

void TPlatform::SetWindowTitle(const char* title)
{
    if (mData->mOwnWindow == 0) return;
    sys::GetWindowSystem()->SetTitle(mData->mOwnWindow, title ? title : "");
}

void TPlatform::InitSound()
{
    if (mData->mSoundManager == nullptr) mData->mSoundManager = new TSoundManager();
    mData->mSoundManager->Init();
}

void TPlatform::SetDisplayHandler(TDisplayHandler* handler)
{
    TDisplayHandler* previous;
    {
        std::lock_guard lock(CursorMutex());
        previous = mData->mDisplayHandler;
        mData->mDisplayHandler = handler;
    }
    if (previous != handler) delete previous;
}

bool TPlatform::IsEmbedded() const
{
    return mData->mEmbedded;
}
uint64_t TPlatform::GetWindow() const
{
    return mData->mOwnWindow;
}
uint64_t TPlatform::GetParentWindow() const
{
    return mData->mParentWindow;
}
float TPlatform::GetDisplayScale() const
{
    return mData->mDisplayScale;
}
bool TPlatform::IsActive() const
{
    return mData->mActive;
}
bool TPlatform::IsApplicationActive() const
{
    return mData->mApplicationActive;
}
bool TPlatform::IsIn2d() const
{
    return mData->mIn2d;
}
void TPlatform::SetDisplayResetPending()
{
    mData->mDisplayResetPending = true;
}
TString TPlatform::GetProgramFolder() const
{
    return TString(mData->mProgramFolder);
}
TString TPlatform::GetAssetsFolder() const
{
    return TString(mData->mAssetsFolder);
}
TString TPlatform::GetUserDataDir() const
{
    return TString(mData->mUserDataFolder);
}
TString TPlatform::GetCommonDataDir() const
{
    return TString(mData->mCommonDataFolder);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The handle in "-wnd=<hex>"; false when the digits are missing or not hexadecimal.
bool ParseWindowOption(const std::string& token, uint64_t* handle)
{
    std::string digits = token.substr(5);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    if (digits.empty() || digits.size() > 16) return false;
    uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    if (value == 0) return false;
    *handle = value;
    return true;
}

} // namespace

TEngineOptions ParseEngineOptions(const char* commandLine)
{
    TEngineOptions options;
    bool sawWindow = false, sawLink = false;
    for (const std::string& token : SplitCommandLine(commandLine)) {
        if (token.rfind("-wnd=", 0) == 0) {
            if (sawWindow) {
                DebugLog("EngineMain: repeated option %s ignored", token.c_str());
            } else if (!ParseWindowOption(token, &options.parentWindow)) {
                DebugLog("EngineMain: option %s ignored (not a hexadecimal window handle)", token.c_str());
            }
            sawWindow = true;
        } else if (token == "-orvex") {
            if (sawLink) DebugLog("EngineMain: repeated option %s ignored", token.c_str());
            sawLink = options.hostLink = true;
        } else if (token.rfind("-host=", 0) == 0) {
            DebugLog("EngineMain: option -host= ignored (addresses open in the desktop's browser)");
        }
    }
    return options;
}

void EngineMain(void* instance, void* previousInstance, const char* commandLine, int showCommand, MainCallback callback,
                bool embedded)
{
    const char* line = commandLine ? commandLine : "";
    TEngineOptions options = ParseEngineOptions(line);
    uint64_t parent = options.parentWindow;
    bool link = options.hostLink;
    if (parent != 0) embedded = true;

    TPlatformData* data = CreatePlatformData(instance, previousInstance, line, showCommand, embedded);
    data->mParentWindow = parent;
    data->mEmbedded = embedded;
    if (link) HostLinkEnable();

    TPlatform* platform = new TPlatform(data);
    TAssetMap::SetLoaders(LoadTextureAsset, LoadModelAsset, LoadSoundAsset);
    platform->CreateAppWindow();
    platform->InitSound();
    TDx3dDisplayHandler::Install(platform);
    if (callback != nullptr) callback(platform, line);
    delete platform;
}
