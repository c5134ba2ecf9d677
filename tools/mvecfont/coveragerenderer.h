// A span sink that counts quarter-pixel coverage into a grey image (tests and font sheets).
#pragma once
#include "spanrenderer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TCoverageRenderer : public TSpanRenderer {
public:
    TCoverageRenderer(int width, int height) : mWidth(width), mHeight(height), mCells(size_t(width) * height, 0) {}

    void DrawSpan(int x1, int x2, int y) override
    {
        if (y < 0 || y >= mHeight * 4)
            return;
        const int from = std::max(x1, 0), to = std::min(x2, mWidth * 4 - 1);
        for (int x = from; x <= to; ++x)
            ++mCells[size_t(y / 4) * mWidth + x / 4];
    }
    void SetColour(uint32_t) override {}
    uint32_t MakeColour(int r, int g, int b, int a) override
    {
        return (uint32_t(a & 255) << 24) | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
    }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Covered part of the pixel, 0..1 (16 quarter cells make a whole pixel).
    float Coverage(int x, int y) const { return std::min(1.0f, float(mCells[size_t(y) * mWidth + x]) / 16.0f); }

private:
    int mWidth, mHeight;
    std::vector<uint16_t> mCells;
};
