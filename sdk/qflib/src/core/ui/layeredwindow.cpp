/*
 * Files child windows under numbered layers and shows one layer at a time. AddChild puts a child
 * into the current layer, or into each one while kAllLayers is current, so the layer must be
 * selected before adding. SetLayer hides all children, then shows those of the chosen layer.
 */
#include "layeredwindow.h"

#include <algorithm>

#include "debug.h"

TLayeredWindow::TLayeredWindow(int numberOfLayers)
    : mNumberOfLayers(std::max(numberOfLayers, 0)), mLayers(static_cast<size_t>(std::max(numberOfLayers, 0)))
{
}

TLayeredWindow::~TLayeredWindow() = default;

TClassId TLayeredWindow::ClassId()
{
    return ClassIdOf(&TLayeredWindow::ClassId);
}

bool TLayeredWindow::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

bool TLayeredWindow::AddChild(TWindow* child, bool init)
{
    if (!TWindow::AddChild(child, init)) return false;
    if (mCurrentLayer == kAllLayers) {
        for (auto& layer : mLayers) layer.push_front(child);
    } else if (mCurrentLayer < mNumberOfLayers) {
        mLayers[static_cast<size_t>(mCurrentLayer)].push_front(child);
    }
    return true;
}

void TLayeredWindow::RemoveChild(TWindow* child)
{
    TWindow::RemoveChild(child);
    // Removed everywhere, as a child may be in several layers; a leftover pointer would be used by
    // SetLayer.
    for (auto& layer : mLayers) layer.remove(child);
}

void TLayeredWindow::SetLayer(int layer)
{
    if (layer >= mNumberOfLayers || layer < kAllLayers) {
        ASSERT(layer < mNumberOfLayers);
        return;
    }
    if (layer == mCurrentLayer) return;
    mCurrentLayer = layer;
    for (TWindow* child : mChildren) child->SetVisible(false);
    size_t shown = layer == kAllLayers ? 0 : static_cast<size_t>(layer);
    // With zero layers, kAllLayers still passes the range check above.
    if (shown < mLayers.size()) {
        for (TWindow* child : mLayers[shown]) child->SetVisible(true);
    }
    Invalidate(nullptr);
}
