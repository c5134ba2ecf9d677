// The display environment: by default the platform's answers; without a platform (tools,
// tests) those of a stand-alone game with no display.
#include "platform/display/displayenv.h"

#include "platform.h"
#include "sys/file.h"

namespace {

class TPlatformEnvironment : public TDisplayEnvironment {
public:
    bool IsEmbedded() const override { return GetPlatform() && GetPlatform()->IsEmbedded(); }
    float GetDisplayScale() const override { return GetPlatform() ? GetPlatform()->GetDisplayScale() : 1.0f; }
    bool IsIn2d() const override { return GetPlatform() && GetPlatform()->IsIn2d(); }
    int32_t GetTime() const override { return GetPlatform() ? GetPlatform()->GetTime() : 0; }
    bool IsApplicationActive() const override { return !GetPlatform() || GetPlatform()->IsApplicationActive(); }
    TString FindFile(const char* name) const override
    {
        if (GetPlatform())
            return GetPlatform()->FindFile(name);
        std::string bytes;
        return name && sys::ReadBinaryFile(name, bytes) ? TString(name) : TString();
    }
    void ReleaseAssets() override
    {
        if (GetPlatform())
            GetPlatform()->ReleaseAssets();
    }
    void RestoreAssets() override
    {
        if (GetPlatform())
            GetPlatform()->RestoreAssets();
    }
    void SetDisplayResetPending() override
    {
        if (GetPlatform())
            GetPlatform()->SetDisplayResetPending();
    }
    TDisplayHandler* GetDisplayHandler() const override
    {
        return GetPlatform() ? GetPlatform()->GetDisplayHandler() : nullptr;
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
