// TLayeredWindow: a window whose children are sorted onto numbered layers, one of which is shown
// at a time. While the current layer is kAllLayers (-1) new children go onto every layer.
#pragma once

#include <vector>

#include "windows/window.h"

class TLayeredWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TLayeredWindow)
public:
    static constexpr int kAllLayers = -1;

    explicit TLayeredWindow(unsigned layerCount);
    ~TLayeredWindow() override;

    bool AdoptChild(TWindow* child, bool init) override;
    void OrphanChild(TWindow* child) override;

    // Shows the windows of one layer (layer 0's for kAllLayers) and hides every other child.
    void SetCurrentLayer(int layer);
    int GetCurrentLayer() const { return mCurrentLayer; }
    unsigned GetLayerCount() const { return mLayerCount; }
    std::vector<TWindow*> const& GetLayer(unsigned layer) const { return mLayers[layer]; }

private:
    int mCurrentLayer = 0;
    unsigned mLayerCount;
    std::vector<std::vector<TWindow*>> mLayers;  // front = newest; not owning
};
