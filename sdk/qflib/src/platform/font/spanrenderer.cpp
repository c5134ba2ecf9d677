/*
 * Fills a column with one DrawSpan call per row, yBottom included.
 */
#include "spanrenderer.h"

void TSpanRenderer::DrawColumn(int x, int yTop, int yBottom)
{
    for (int y = yTop; y <= yBottom; ++y)
        DrawSpan(x, x + 4, y);
}
