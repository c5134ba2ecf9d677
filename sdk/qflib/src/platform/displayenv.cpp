// The display environment: by default the platform's answers.
#include "platform/displayenv.h"

#include "sys/file.h"

namespace {

// Known gap: stands in until the platform object is wired in; answers as a stand-alone game.
class TStandaloneEnvironment : public TDisplayEnvironment {
public:
    bool IsEmbedded() const override { return false; }
    float GetDisplayScale() const override { return 1.0f; }
    bool IsIn2d() const override { return false; }
    int32_t GetTime() const override { return 0; }
    bool IsApplicationActive() const override { return true; }
    TString FindFile(const char* name) const override
    {
        std::string bytes;
        return name && sys::ReadBinaryFile(name, bytes) ? TString(name) : TString();
    }
    void ReleaseAssets() override {}
    void RestoreAssets() override {}
    void SetDisplayResetPending() override {}
    TDisplayHandler* GetDisplayHandler() const override { return nullptr; }
};

TDisplayEnvironment* gOverride = nullptr;

} // namespace

TDisplayEnvironment& DisplayEnvironment()
{
    static TStandaloneEnvironment standalone;
    return gOverride ? *gOverride : standalone;
}

void SetDisplayEnvironment(TDisplayEnvironment* environment)
{
    gOverride = environment;
}
