/*
 * Draws quarter-pixel spans as horizontal device lines, giving partly covered pixels a lower
 * alpha. DrawSpan cuts a span into at most three segments and queues them as vertex pairs; Flush
 * sends the queue to the device and can also record the spans, which DrawCaptured replays. Begin
 * and SetColour come before the spans, and a Flush must follow them, or the last ones stay in the
 * queue. The sub-pixel offsets are shared by all renderers; calibration chooses them by drawing
 * test spans into a render target and reading the pixels back.
 */
#include "minivecdraw.h"

#include "ddutil.h"
#include "debug.h"
#include "displayhandler.h"
#include "platform/display/displayenv.h"
#include "platform/display/dxdisplayhandler.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

#include <algorithm>
#include <cmath>

namespace {

// The weights are not proportional to coverage, and full coverage gives only half the colour's
// alpha: alpha 255 becomes 16, 39, 72 or 127.
constexpr int kEdgeAlpha[4] = {17, 40, 73, 128};  // parts of 256 for 1..4 covered quarter positions
constexpr float kVertexZ = 0.1f;
constexpr float kVertexRhw = 0.5f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kVerticesPerSpan = 6;               // at most three segments

// Calibration: a render target, candidates of offsets, and what counts as a failure.
constexpr int kCalibrationWidth = 1024;
constexpr int kCalibrationHeight = 512;
constexpr int kCandidates = 128;
constexpr int kBlankLimit = 75;
constexpr float kFallbackStartX = -0.75f, kFallbackEndX = -0.75f, kFallbackY = 0.25f;

// In use until SetOffsets or a calibration replaces them.
float gStartX = 0.25f, gEndX = 0.25f, gOffsetY = 0.25f;

// Rounds down for negative positions as well: -1 gives -1 and -5 gives -2, where plain division
// gives 0 and -1. FloorMod4 therefore stays within 0 to 3.
int FloorDiv4(int v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }
int FloorMod4(int v) { return v - 4 * FloorDiv4(v); }

TDisplayHandler* Handler() { return DisplayEnvironment().GetDisplayHandler(); }

// Splits the candidate number into three offsets in quarter steps. For 75 the start is -0.75, the
// end -0.25 and y 0.5.
void CandidateOffsets(int n, float& startX, float& endX, float& y)
{
    startX = static_cast<float>((n % 32) / 8) * 0.25f - 1.0f;
    endX = static_cast<float>(n % 8) * 0.25f - 1.0f;
    y = static_cast<float>(n / 32) * 0.25f;
}

} // namespace

TDxSpanRenderer::TDxSpanRenderer()
{
    for (TVertex& v : mVertices)
        v = {0, 0, kVertexZ, kVertexRhw, 0, kOpaqueWhite, 0, 0};
}

TDxSpanRenderer::~TDxSpanRenderer() = default;

float TDxSpanRenderer::StartOffsetX() { return gStartX; }
float TDxSpanRenderer::EndOffsetX() { return gEndX; }
float TDxSpanRenderer::OffsetY() { return gOffsetY; }
void TDxSpanRenderer::SetOffsets(float startX, float endX, float y)
{
    gStartX = startX;
    gEndX = endX;
    gOffsetY = y;
}

bool TDxSpanRenderer::Begin(float originX, float originY, int shift)
{
    TDisplayHandler* handler = Handler();
    if (!handler || !handler->IsReady())
        return false;
    handler->SetTexture(nullptr);  // spans are drawn untextured
    mOriginX = originX;
    mOriginY = originY;
    mShift = shift;
    return true;
}

// Prepares one colour for each coverage of 1 to 4 positions. Vertices already queued keep their
// own copy, so a change of colour needs no flush.
void TDxSpanRenderer::SetColour(uint32_t argb)
{
    if (mColourLocked)
        return;
    const uint32_t alpha = argb >> 24;
    for (int i = 0; i < 4; ++i)
        mEdgeColours[i] = (argb & 0x00FFFFFFu) | (((alpha * static_cast<uint32_t>(kEdgeAlpha[i])) >> 8) << 24);
}

uint32_t TDxSpanRenderer::MakeColour(int r, int g, int b, int a)
{
    return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
           (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}

void TDxSpanRenderer::AddSegment(int row, int firstColumn, int lastColumn, int positions)
{
    const uint32_t colour = mEdgeColours[positions - 1];
    const float y = static_cast<float>(row) + gOffsetY;
    mVertices[mCount++] = {static_cast<float>(firstColumn) + gStartX, y, kVertexZ, kVertexRhw, colour, kOpaqueWhite, 0, 0};
    mVertices[mCount++] = {static_cast<float>(lastColumn) + 1.0f + gEndX, y, kVertexZ, kVertexRhw, colour, kOpaqueWhite, 0, 0};
}

// Both ends are inclusive quarter positions, and the shift widens the span on each side. With no
// shift or origin, 5 to 14 becomes column 1 with 3 positions, column 2 with 4 and column 3 with 3.
void TDxSpanRenderer::DrawSpan(int x1, int x2, int y)
{
    if (!mEnabled)
        return;
    x1 -= mShift;
    x2 += mShift;
    // Four quarter rows share a pixel row: with origin 0, y 8 to 11 all land on row 2.
    const int row = static_cast<int>(static_cast<float>(y) / 4.0f + mOriginY);
    const int originColumn = static_cast<int>(mOriginX);
    const int first = FloorDiv4(x1) + originColumn;
    const int last = FloorDiv4(x2) + originColumn;
    const int s = FloorMod4(x1), e = FloorMod4(x2);
    if (last < first)
        return;  // a span that shrank away under a negative shift
    // Makes room before adding, since one span may queue six vertices.
    if (mCount + kVerticesPerSpan >= mCapacity)
        Flush();
    if (first == last) {
        AddSegment(row, first, first, e - s + 1);
        return;
    }
    int middleFirst = first + 1, middleLast = last - 1;
    // An end that covers its whole pixel joins the middle segment, so 0 to 7 is queued as one
    // segment.
    if (s == 0)
        middleFirst = first;
    else
        AddSegment(row, first, first, 4 - s);
    if (e == 3)
        middleLast = last;
    if (middleFirst <= middleLast)
        AddSegment(row, middleFirst, middleLast, 4);
    if (e != 3)
        AddSegment(row, last, last, e + 1);
}

namespace {

// Null when the display is not ready or its handler is not a TDxDisplayHandler.
sys::TSoftDevice* ReadyDevice()
{
    TDisplayHandler* handler = Handler();
    if (!handler || !handler->IsReady())
        return nullptr;
    auto* dx = dynamic_cast<TDxDisplayHandler*>(handler);
    return dx ? dx->mData->mDevice : nullptr;
}

} // namespace

// Empties the queue even without a device, so spans that cannot be drawn are dropped instead of
// turning up in a later frame.
void TDxSpanRenderer::Flush()
{
    sys::TSoftDevice* device = mCount > 0 ? ReadyDevice() : nullptr;
    if (device) {
        // The vertices are the device's pre-transformed format (position with rhw, diffuse,
        // specular, one texture coordinate pair).
        static_assert(sizeof(TVertex) == sizeof(sys::TVertex2d), "the vertex format is the device's");
        const auto* lines = reinterpret_cast<const sys::TVertex2d*>(mVertices);
        const sys::DisplayResult hr = device->DrawPrimitive(sys::TPrimitive::kLineList, lines, mCount);
        if (sys::Failed(hr))
            DxLogError(hr, "minivecdraw", __LINE__);
        // Every segment is a horizontal line, so every one is a span.
        for (int i = 0; mCapture && i + 1 < mCount; i += 2)
            if (sys::TSpan span; sys::SpanOfLine(lines[i], lines[i + 1], span))
                mCapture->push_back(span);
    }
    mCount = 0;
}

// Replays spans recorded by Flush, in batches the device accepts. False means there was no device;
// a failed batch is logged and the rest still go out.
bool TDxSpanRenderer::DrawCaptured(const std::vector<sys::TSpan>& spans)
{
    sys::TSoftDevice* device = ReadyDevice();
    if (!device)
        return false;
    Handler()->SetTexture(nullptr);  // spans are drawn untextured
    for (size_t at = 0; at < spans.size(); at += sys::kMaxPrimitiveVertices) {
        const int count = static_cast<int>(std::min<size_t>(spans.size() - at, sys::kMaxPrimitiveVertices));
        const sys::DisplayResult hr = device->DrawSpans(spans.data() + at, count);
        if (sys::Failed(hr))
            DxLogError(hr, "minivecdraw", __LINE__);
    }
    return true;
}

// Draws all candidates side by side in one target, then reads each one's pixels and keeps the best
// offsets.
bool TDxSpanRenderer::CalibrationPass()
{
    DebugLog("TEXT CALLIBRATION pass 0");
    mEnabled = true;
    TDisplayHandler* handler = Handler();
    std::shared_ptr<TTexture> target = TTexture::CreateRenderTarget(kCalibrationWidth, kCalibrationHeight);
    if (!handler || !target)
        return false;
    handler->FillRect(0, 0, 800, 4, TColor{0, 0, 0, 1}, target);
    if (!handler->BeginRenderTarget(target))
        return false;
    SetLock(false);
    SetColour(MakeColour(255, 255, 255, 255));
    Begin(0, 0, 0);
    for (int n = 0; n < kCandidates; ++n) {
        float sx, ex, oy;
        CandidateOffsets(n, sx, ex, oy);
        SetOffsets(sx, ex, oy);
        // Each candidate has its own four columns. Its spans should light exactly one pixel each:
        // for candidate 3, column 13 on row 1 and column 14 on row 2.
        DrawSpan(4 + 16 * n, 7 + 16 * n, 4);
        DrawSpan(8 + 16 * n, 11 + 16 * n, 8);
    }
    // The queued lines have to reach the target before it is ended and read.
    Flush();
    SetLock(true);
    handler->EndRenderTarget();
    DebugLog("TEXT CALLIBRATION pass 1");

    const auto* data = dynamic_cast<TDxTextureData*>(target->mData);
    const sys::TSurface* surface = data ? data->mSurface.get() : nullptr;
    int best = -1, blank = 0;
    uint64_t bestScore = 0;
    for (int n = 0; n < kCandidates && surface; ++n) {
        float sx, ex, oy;
        CandidateOffsets(n, sx, ex, oy);
        const int c = 1 + 4 * n;
        // Entries 1 and 5 are the two wanted pixels; the other six are neighbours that must stay
        // dark.
        const int probe[8][2] = {{c - 1, 1}, {c, 1}, {c + 1, 1}, {c, 0}, {c, 2}, {c + 1, 2}, {c + 2, 2}, {c + 1, 3}};
        uint32_t colours[8];
        int lit = 0;
        for (int i = 0; i < 8; ++i) {
            colours[i] = surface->GetPixel(probe[i][0], probe[i][1]) & 0x00FFFFFFu;
            lit += colours[i] != 0;
        }
        DebugLog("TEXT CALLIBRATION PIXELS x1: %f x2: %f y: %f: %08x %08x %08x %08x %08x %08x %08x %08x\n", sx, ex,
                 oy, colours[0], colours[1], colours[2], colours[3], colours[4], colours[5], colours[6], colours[7]);
        if (lit == 0) {
            ++blank;
            continue;
        }
        if (lit == 2 && colours[1] != 0 && colours[5] != 0) {
            DebugLog("TEXT CALLIBRATION SUCCESS: %f %f %f\n", sx, ex, oy);
            const uint64_t score = uint64_t(colours[1]) + colours[5];
            // The brightest match wins, and on a tie the earlier candidate stays.
            if (best < 0 || score > bestScore) {
                best = n;
                bestScore = score;
            }
        }
    }
    if (best >= 0) {
        float sx, ex, oy;
        CandidateOffsets(best, sx, ex, oy);
        SetOffsets(sx, ex, oy);
        return true;
    }
    SetOffsets(kFallbackStartX, kFallbackEndX, kFallbackY);
    // Mostly blank cells lead to another pass with a smaller vertex queue. The capacity test
    // limits this to a single retry, and the new pass sets mEnabled again at its start.
    if (blank > kBlankLimit && mCapacity != kReducedCapacity) {
        mEnabled = false;
        mCapacity = kReducedCapacity;
        DebugLog("TEXT CALIBRATION FAILURE: LOWERING VERT BUFFER TO %d", kReducedCapacity);
        CalibrationPass();
    }
    return false;
}

void TDxSpanRenderer::Calibrate()
{
    CalibrationPass();
}
