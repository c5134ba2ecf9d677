// The display environment: by default the platform's answers; without a platform (tools,
// tests) those of a stand-alone game with no display.
#include "platform/display/displayenv.h"

#include "enginehub.h"
#include "sys/file.h"

namespace {

// Forwards the display code's questions to the engine hub, looked up anew in each call, so a hub
// that appears later is noticed. With no hub, the queries give fixed values or try the file
// directly, and the asset and reset calls do nothing. An override, while set, stands in for the
// one shared object.
class TPlatformEnvironment : public TDisplayEnvironment {
public:
    bool IsEmbedded() const override { return GetHub() && GetHub()->IsEmbedded(); }
    float GetDisplayScale() const override { return GetHub() ? GetHub()->GetDisplayScale() : 1.0f; }
    bool IsIn2d() const override { return GetHub() && GetHub()->IsIn2d(); }
    int32_t GetTime() const override { return GetHub() ? GetHub()->GetTime() : 0; }
    // True without a hub, unlike the other flags, so that display changes refused to an inactive
    // application still go through.
    bool IsApplicationActive() const override { return !GetHub() || GetHub()->IsApplicationActive(); }
    TString FindFile(const char* name) const override
    {
        if (GetHub())
            return GetHub()->FindFile(name);
        // The read only tests that the file opens; its bytes are dropped.
        std::string bytes;
        return name && sys::ReadBinaryFile(name, bytes) ? TString(name) : TString();
    }
    void ReleaseAssets() override
    {
        if (GetHub())
            GetHub()->ReleaseAssets();
    }
    void RestoreAssets() override
    {
        if (GetHub())
            GetHub()->RestoreAssets();
    }
    void SetDisplayResetPending() override
    {
        if (GetHub())
            GetHub()->SetDisplayResetPending();
    }
    TDisplayHandler* GetDisplayHandler() const override
    {
        return GetHub() ? GetHub()->GetDisplayHandler() : nullptr;
    }
};

TDisplayEnvironment* gOverride = nullptr;

} // namespace

TDisplayEnvironment& DisplayEnvironment()
{
    static TPlatformEnvironment platform;
    return gOverride ? *gOverride : platform;
}

void SetDisplayEnvironment(TDisplayEnvironment* environment)
{
    gOverride = environment;
}
