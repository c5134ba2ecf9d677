#include "sim/upgradesequence.h"

#include "debug.h"

#include <cstdlib>

#include "displayhandler.h"
#include "platform.h"
#include "texture.h"
#include "xml.h"

#include "data/xmlchildren.h"

namespace {

float Decimal(const TXmlNode* node, const char* name)
{
    if (node == nullptr) return 0.0f;
    return static_cast<float>(std::strtod(node->GetAttribute(TString(name)).CStr(), nullptr));
}

}  // namespace

TUpgradeSequence::TUpgradeSequence() = default;

TUpgradeSequence::~TUpgradeSequence() = default;

void TUpgradeSequence::Load(const TString& folder)
{
    mFrames.clear();
    mFrameRegs.clear();
    mFrameCount = 0;
    mState = 0;
    mRegX = 0.0f;
    mRegY = 0.0f;
    mBackground = TTexture::Get(folder + "background", 0);

    TXmlNode document;
    const TString path = folder + kUpgradesFile;
    if (!document.ParseFile(path.CStr())) {
        DebugLog("Upgrade sequence %s: cannot be read; no sequence shown", path.CStr());
        return;
    }
    TXmlNode* sequence = document.FindChild(TString("sequence"));
    if (sequence == nullptr) {
        DebugLog("Upgrade sequence %s: holds no <sequence> element (damaged?); no sequence shown", path.CStr());
        return;
    }
    TXmlNode* image = sequence->FindChild(TString("img"));
    mRegX = Decimal(image, "regx");
    mRegY = Decimal(image, "regy");
    std::vector<TXmlChild> frames = ListChildren(sequence->FindChild(TString("framelist")));
    mFrameCount = static_cast<int>(frames.size());
    mFrames.resize(frames.size());
    mFrameRegs.resize(frames.size());
    for (int i = 0; i < mFrameCount; ++i) {
        mFrameRegs[i].x = Decimal(frames[i].node, "regx");
        mFrameRegs[i].y = Decimal(frames[i].node, "regy");
        mFrames[i] = TTexture::Get(folder + TString::FormatString("frames/upgrade_%04d", i + 1), 0);
    }
}

void TUpgradeSequence::Draw()
{
    TPlatform* platform = GetPlatform();
    if (platform == nullptr || !platform->Begin2d()) return;
    if (mBackground) mBackground->DrawSprite(TVector2{kCentreX, kCentreY}, 1.0f, kScale, 0.0f, 0);
    for (int i = mFrameCount - 1; i >= mState && i >= 0; --i) {
        const std::shared_ptr<TTexture>& frame = mFrames[i];
        if (!frame) continue;
        TVector2 at{mRegX - mFrameRegs[i].x + frame->GetWidth() * kScale * 0.5f,
                    mRegY - mFrameRegs[i].y + frame->GetHeight() * kScale * 0.5f};
        frame->DrawSprite(at, 1.0f, kScale, 0.0f, 0);
    }
    platform->End2d();
}
