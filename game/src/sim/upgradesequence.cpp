#include "sim/upgradesequence.h"

#include <algorithm>
#include <cstdlib>

#include "displayhandler.h"
#include "platform.h"
#include "texture.h"
#include "xml.h"

#include "data/xmlchildren.h"
#include "sim/gamedraw.h"

namespace {

bool gComposite = true;

float Decimal(const TXmlNode* node, const char* name)
{
    if (node == nullptr) return 0.0f;
    return static_cast<float>(std::strtod(node->GetAttribute(TString(name)).CStr(), nullptr));
}

}  // namespace

TUpgradeSequence::TUpgradeSequence() = default;

TUpgradeSequence::~TUpgradeSequence() = default;

void TUpgradeSequence::EnableComposite(bool on)
{
    gComposite = on;
}

void TUpgradeSequence::Load(const TString& folder)
{
    mComposedFrom = -1;
    mFrames.clear();
    mFrameRegs.clear();
    mFrameCount = 0;
    mState = 0;
    mRegX = 0.0f;
    mRegY = 0.0f;
    mBackground = TTexture::Get(folder + "background", 0);

    TXmlNode document;
    if (!document.ParseFile((folder + kUpgradesFile).CStr())) return;
    TXmlNode* sequence = document.FindChild(TString("sequence"));
    if (sequence == nullptr) return;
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

int TUpgradeSequence::FirstDrawnFrame() const
{
    return std::clamp(mState, 0, mFrameCount);
}

bool TUpgradeSequence::CanCompose() const
{
    TPlatform* platform = GetPlatform();
    if (!gComposite || !mBackground || !mBackground->IsOpaque() || platform == nullptr)
        return false;
    TDisplayHandler* display = platform->GetDisplayHandler();
    if (display == nullptr || !display->IsDrawingToScreen())
        return false;
    if (platform->IsEmbedded() && platform->GetDisplayScale() != 1.0f)
        return false;  // known gap: a scaled display draws the layers every frame
    TRect viewport;
    platform->GetViewport(&viewport);
    if (viewport.left != 0 || viewport.top != 0 || viewport.right != kScreenWidth || viewport.bottom != kScreenHeight)
        return false;
    // The pixels the centred background covers (the sprite rectangle of the texture drawing).
    const float w = static_cast<float>(mBackground->GetWidth()) * kScale;
    const float h = static_cast<float>(mBackground->GetHeight()) * kScale;
    const float left = kCentreX - w * 0.5f, top = kCentreY - h * 0.5f;
    return static_cast<int>(left) <= 0 && static_cast<int>(top) <= 0 && static_cast<int>(left + w) >= kScreenWidth &&
           static_cast<int>(top + h) >= kScreenHeight;
}

bool TUpgradeSequence::Compose()
{
    TPlatform* platform = GetPlatform();
    if (!mComposite)
        mComposite = TTexture::CreateRenderTarget(kScreenWidth, kScreenHeight);
    if (!mComposite)
        return false;
    const int from = FirstDrawnFrame();
    if (from == mComposedFrom && mComposite->GetDeviceGeneration() == mComposedGeneration)
        return true;
    if (!platform->BeginRenderTarget(mComposite))
        return false;
    DrawLayers();
    platform->EndRenderTarget();
    mComposedFrom = from;
    mComposedGeneration = mComposite->GetDeviceGeneration();
    ++mComposeCount;
    return true;
}

void TUpgradeSequence::Draw()
{
    TPlatform* platform = GetPlatform();
    if (platform == nullptr)
        return;
    if (CanCompose() && Compose() && platform->Begin2d()) {
        // Copied without blending: embedded, the copy is a quad that ignores the picture's alpha.
        if (platform->IsEmbedded())
            mComposite->Draw(0.0f, 0.0f, -1.0f, 1.0f, nullptr);
        else
            mComposite->DrawFast(0, 0, nullptr, nullptr);
        platform->End2d();
        return;
    }
    DrawLayers();
}

void TUpgradeSequence::DrawLayers()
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
