// Depth-tested triangles of the software device: the 3D display operations transform and light
// their vertices into pre-transformed ones and draw them here, against a z-buffer.
#pragma once
#include "sys/softdevice.h"

namespace sys {

// The z value a cleared z-buffer holds (the far plane).
constexpr float kZBufferFar = 1.0f;

// Fills the rectangle of the z-buffer with the depth.
void ClearDepth(TSurface& zbuffer, const TIntRect& rect, float depth);
// The depth the z-buffer holds at (x, y).
float DepthAt(const TSurface& zbuffer, int x, int y);

// Draws one triangle of pre-transformed vertices (z in 0..1, rhw for perspective-correct
// texture coordinates and colours), clipped to clip (already cut to the target). With the
// state's z test a pixel is drawn only when it is not farther than the z-buffer's, and with
// z writes its depth is stored. Shading is Gouraud or flat (the first vertex) by the state.
void RasterTriangleDepth(TSurface& target, TSurface* zbuffer, const TIntRect& clip, const TSurface* texture,
                         const TDrawState& state, const TVertex2d& a, const TVertex2d& b, const TVertex2d& c);

} // namespace sys
