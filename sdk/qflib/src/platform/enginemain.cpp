// Engine start-up: the engine options of the command line and EngineMain.
#include "platform.h"

#include "debug.h"
#include "hostlink.h"
#include "model.h"
#include "platform/display/dx3ddisplayhandler.h"
#include "platform/platformdata.h"
#include "sound.h"
#include "texture.h"

namespace {

// The handle in "-wnd=<hex>"; false when the digits are missing or not hexadecimal.
bool ParseWindowOption(const std::string& token, uint64_t* handle)
{
    // The caller has already matched the five characters of "-wnd=".
    std::string digits = token.substr(5);
    // A bare "0x" keeps its prefix and then fails on the 'x' below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    // Sixteen hexadecimal digits fill 64 bits exactly, so the loop cannot overflow.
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
        // For "1a2f" the value runs 1, 26, 418, 6703.
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    // Zero is refused because EngineMain reads it as "no parent window".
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
            // The first -wnd= counts even when it is malformed: after "-wnd=zz" a later "-wnd=1f"
            // is ignored and the parent stays 0.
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

// The parent window and embedded flag go into the platform data before TPlatform and its window
// are made, and the display handler is installed last, just before the callback. A null callback
// gives exit code 0.
int EngineMain(void* instance, void* previousInstance, const char* commandLine, int showCommand, MainCallback callback,
                bool embedded)
{
    const char* line = commandLine ? commandLine : "";
    TEngineOptions options = ParseEngineOptions(line);
    uint64_t parent = options.parentWindow;
    bool link = options.hostLink;
    // A parent handle turns embedded mode on, whatever the caller passed.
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
    const int exitCode = callback != nullptr ? callback(platform, line) : 0;
    // The platform dies as soon as the callback returns, so the callback must not leave its
    // pointer in use.
    delete platform;
    return exitCode;
}
