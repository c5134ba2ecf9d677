// The span renderer of the display: spans become batched horizontal lines on the device, the
// partly covered pixels at their ends drawn with a lower alpha so glyph edges come out smooth.
#pragma once
#include "spanrenderer.h"

#include <cstdint>
#include <vector>

#include "sys/softdevice.h"

class TDxSpanRenderer : public TSpanRenderer {
public:
    static constexpr int kDefaultCapacity = 256;  // vertices per draw call
    static constexpr int kReducedCapacity = 64;   // after a calibration that drew mostly nothing

    TDxSpanRenderer();
    ~TDxSpanRenderer() override;

    // False when the display is not ready; otherwise spans draw relative to the origin (pixels),
    // widened by shift quarter pixels at each end (negative: thinner).
    bool Begin(float originX, float originY, int shift);
    void DrawSpan(int x1, int x2, int y) override;
    // Unless locked, the edge colours become argb with its alpha scaled by the coverage table.
    void SetColour(uint32_t argb) override;
    uint32_t MakeColour(int r, int g, int b, int a) override;
    // Draws the waiting vertices.
    void Flush();
    // While locked, SetColour does nothing.
    void SetLock(bool locked) { mColourLocked = locked; }
    // Finds the line offsets with which a line covers exactly the pixels of its span.
    void Calibrate();
    // While spans is set, what Flush draws is also appended to it, as device spans.
    void CaptureInto(std::vector<sys::TSpan>* spans) { mCapture = spans; }
    // Draws spans that an earlier Flush captured, untextured; false when the display is not ready.
    bool DrawCaptured(const std::vector<sys::TSpan>& spans);

    // Line offsets in force (shared by every renderer), for tests and the log.
    static float StartOffsetX();
    static float EndOffsetX();
    static float OffsetY();
    static void SetOffsets(float startX, float endX, float y);

    int Capacity() const { return mCapacity; }
    int VertexCount() const { return mCount; }
    bool IsEnabled() const { return mEnabled; }

    struct TVertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    const TVertex* Vertices() const { return mVertices; }

private:
    bool CalibrationPass();
    void AddSegment(int row, int firstColumn, int lastColumn, int positions);

    bool mEnabled = false;
    float mOriginX = 0, mOriginY = 0;
    int mShift = 0;
    int mCapacity = kDefaultCapacity;
    TVertex mVertices[kDefaultCapacity];
    int mCount = 0;
    uint32_t mEdgeColours[4] = {};
    bool mColourLocked = false;
    std::vector<sys::TSpan>* mCapture = nullptr;
};
