// A window whose children are grouped into layers of which one is shown at a time.
#pragma once
#include <list>
#include <vector>

#include "window.h"

constexpr int kAllLayers = -1;

class TLayeredWindow : public TWindow {
public:
    // That many empty layers; layer 0 is current.
    explicit TLayeredWindow(int numberOfLayers);
    ~TLayeredWindow() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();

    // The base AddChild; the child joins the current layer (all layers under kAllLayers).
    bool AddChild(TWindow* child, bool init) override;
    // The base RemoveChild; the child leaves every layer.
    void RemoveChild(TWindow* child) override;

    // Shows only the children of the layer (kAllLayers: those of layer 0).
    void SetLayer(int layer);
    int GetLayer() const { return mCurrentLayer; }
    int GetNumberOfLayers() const { return mNumberOfLayers; }

private:
    int mCurrentLayer = 0;
    int mNumberOfLayers;
    std::vector<std::list<TWindow*>> mLayers;
};
