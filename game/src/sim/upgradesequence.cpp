/*
 * Shows a restaurant as a background with overlay frames, and saves drawing the layers again by
 * keeping finished pictures in render targets. Load reads the positions and textures, and SetState
 * chooses how many overlays remain. Draw asks CanCompose whether a stored picture may stand in,
 * gets one from Compose, and falls back to DrawLayers when either says no. Compose fills its
 * pictures through DrawLayers too, so both routes show the same layers.
 */
#include "sim/upgradesequence.h"

#include "debug.h"

#include <algorithm>
#include <cstdlib>

#include "displayhandler.h"
#include "platform.h"
#include "texture.h"
#include "xml.h"

#include "data/xmlchildren.h"
#include "sim/gamedraw.h"

namespace {

// One switch shared by all sequences, not a setting of a single object.
bool gComposite = true;

float Decimal(const TXmlNode* node, const char* name)
{
    // A missing element reads as 0, so Load can pass on the result of FindChild unchecked.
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
    // Only the label is cleared; the render target is kept for reuse. FirstDrawnFrame is never
    // below 0, so -1 cannot match and the old folder's picture is not shown again.
    for (TComposite& composite : mComposites)
        composite.from = -1;
    mFrames.clear();
    mFrameRegs.clear();
    mFrameCount = 0;
    mState = 0;
    mRegX = 0.0f;
    mRegY = 0.0f;
    // Loaded before the XML is read, so a file that fails to parse still leaves the background to
    // draw, with no overlays.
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
        // File numbers start at 1: index 0 loads frames/upgrade_0001.
        mFrames[i] = TTexture::Get(folder + TString::FormatString("frames/upgrade_%04d", i + 1), 0);
    }
}

int TUpgradeSequence::FirstDrawnFrame() const
{
    // States that look alike share one stored picture: with 5 frames, -2 counts as 0, and 9 counts
    // as 5, the background alone.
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
    // The casts cut toward zero. A 480 by 360 background scales to 801.6 by 601.2, so its left
    // edge of -0.8 becomes 0 and its right edge of 800.8 becomes 800.
    return static_cast<int>(left) <= 0 && static_cast<int>(top) <= 0 && static_cast<int>(left + w) >= kScreenWidth &&
           static_cast<int>(top + h) >= kScreenHeight;
}

TTexture* TUpgradeSequence::Compose()
{
    const int from = FirstDrawnFrame();
    for (int i = 0; i < kComposites; ++i) {
        const TComposite& composite = mComposites[i];
        if (composite.texture && composite.from == from && composite.generation == composite.texture->GetDeviceGeneration()) {
            mLastComposite = i;
            return composite.texture.get();
        }
    }
    // The one not drawn last makes way.
    const int index = (mLastComposite + 1) % kComposites;
    TComposite& composite = mComposites[index];
    if (!composite.texture)
        composite.texture = TTexture::CreateRenderTarget(kScreenWidth, kScreenHeight);
    TPlatform* platform = GetPlatform();
    if (!composite.texture || !platform->BeginRenderTarget(composite.texture))
        return nullptr;
    DrawLayers();
    platform->EndRenderTarget();
    // The labels are set only after the drawing has succeeded, so a slot is not marked as showing
    // a look it never received.
    composite.from = from;
    composite.generation = composite.texture->GetDeviceGeneration();
    mLastComposite = index;
    ++mComposeCount;
    return composite.texture.get();
}

void TUpgradeSequence::Draw()
{
    TPlatform* platform = GetPlatform();
    if (platform == nullptr)
        return;
    TTexture* composed = CanCompose() ? Compose() : nullptr;
    if (composed != nullptr && platform->Begin2d()) {
        // Copied without blending: embedded, the copy is a quad that ignores the picture's alpha.
        if (platform->IsEmbedded())
            composed->Draw(0.0f, 0.0f, -1.0f, 1.0f, nullptr);
        else
            composed->DrawFast(0, 0, nullptr, nullptr);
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
    // Higher frames go first, so the lowest one ends on top: 5 frames at state 2 are drawn as 4,
    // 3, 2. The test against 0 stops a negative state from reading before the array.
    for (int i = mFrameCount - 1; i >= mState && i >= 0; --i) {
        const std::shared_ptr<TTexture>& frame = mFrames[i];
        if (!frame) continue;
        // DrawSprite places by the centre, so half the scaled size is added to the corner. With
        // mRegX 100, a frame regx of 30 and a width of 100, x is 100 - 30 + 83.5 = 153.5.
        TVector2 at{mRegX - mFrameRegs[i].x + frame->GetWidth() * kScale * 0.5f,
                    mRegY - mFrameRegs[i].y + frame->GetHeight() * kScale * 0.5f};
        frame->DrawSprite(at, 1.0f, kScale, 0.0f, 0);
    }
    platform->End2d();
}
