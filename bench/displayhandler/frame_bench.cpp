// Measures, on the headless display: an empty frame (begin, clear of the z-buffer, end, present
// of the 800 x 600 picture) and a frame that draws a lit, z-buffered grid of 2 x 48 x 48
// triangles filling most of the screen. Prints milliseconds per frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model.h"
#include "platform/display/dx3ddisplayhandler.h"

namespace {

constexpr int kGrid = 48;  // cells a side
constexpr int kDefaultFrames = 200;

using TBenchClock = std::chrono::steady_clock;

// Reads the clock itself, so it has to be called right after the loop it measures. The result is a
// plain average over the frames.
double MsPerFrame(TBenchClock::time_point start, int frames)
{
    return std::chrono::duration<double, std::milli>(TBenchClock::now() - start).count() / frames;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : kDefaultFrames;
    TDx3dDisplayHandler handler;
    if (!handler.SetDisplay(800, 600, false, true, true, false)) {
        std::fprintf(stderr, "frame_bench: no display\n");
        return 1;
    }

    std::vector<TModelVertex> vertices;
    std::vector<uint16_t> indices;
    // 49 x 49 points, as 48 cells need one more point than cells on each side. x runs from -2 to 2
    // and y from -1.5 to 1.5, while z grows from 3 to 3.48, so the grid leans away. The 2401
    // vertices fit 16-bit indices.
    for (int y = 0; y <= kGrid; ++y)
        for (int x = 0; x <= kGrid; ++x)
            vertices.push_back({(x - kGrid * 0.5f) / kGrid * 4, (y - kGrid * 0.5f) / kGrid * 3, 3.0f + 0.01f * x, 0,
                                0, -1, 0, 0});
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // i is the cell's corner in row y and j the one in the next row. Cell 0 has i = 0 and
            // j = 49, giving the triangles 0, 49, 1 and 1, 49, 50.
            const uint16_t i = static_cast<uint16_t>(y * (kGrid + 1) + x);
            const uint16_t j = static_cast<uint16_t>(i + kGrid + 1);
            indices.insert(indices.end(), {i, j, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1), j,
                                           static_cast<uint16_t>(j + 1)});
        }
    TLight light;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.3f, -0.2f, 1};

    auto start = TBenchClock::now();
    for (int i = 0; i < frames; ++i) {
        handler.BeginDraw(false);
        handler.EndDraw(true);
    }
    std::printf("empty frame: %.3f ms\n", MsPerFrame(start, frames));

    start = TBenchClock::now();
    // The light and cull mode are set again in every frame, so their cost is part of the figure
    // along with begin, end and present.
    for (int i = 0; i < frames; ++i) {
        handler.BeginDraw(false);
        handler.Begin3d();
        handler.SetCullMode(0);
        handler.SetLight(0, &light);
        handler.DrawIndexedPrimitive(kPrimitiveTriangleList,
                                     {kModelVertexFormat, vertices.data(), static_cast<int>(vertices.size())},
                                     indices.data(), static_cast<int>(indices.size()));
        handler.End3d();
        handler.EndDraw(true);
    }
    std::printf("3D grid frame (%zu triangles): %.3f ms\n", indices.size() / 3, MsPerFrame(start, frames));
    return 0;
}
