// TLayeredWindow: layer lists beside the child list, and switching the shown layer.
#include "windows/layeredwindow.h"

#include <algorithm>

#include "windows/windowmanager.h"
#include "windows/windowspider.h"

// Keeps a list of children per layer while the base class holds all children together. Adopting
// and orphaning update both, and switching layers changes only visibility flags.
QM_IMPLEMENT_ABSTRACT_WINDOW_CLASS(TLayeredWindow, TWindow)

TLayeredWindow::TLayeredWindow(unsigned layerCount) : mLayerCount(layerCount), mLayers(layerCount) {}

TLayeredWindow::~TLayeredWindow() = default;

bool TLayeredWindow::AdoptChild(TWindow* child, bool init) {
    if (!TWindow::AdoptChild(child, init)) return false;
    for (unsigned i = 0; i < mLayerCount; i++) {
        // With kAllLayers current, the child joins each layer; otherwise only the current one,
        // always at the front.
        if (mCurrentLayer == kAllLayers || int(i) == mCurrentLayer) mLayers[i].insert(mLayers[i].begin(), child);
    }
    return true;
}

void TLayeredWindow::OrphanChild(TWindow* child) {
    TWindow::OrphanChild(child);
    // The child may be in several layers, so all lists are searched to leave no stale pointer.
    for (auto& layer : mLayers) {
        auto it = std::find(layer.begin(), layer.end(), child);
        if (it != layer.end()) layer.erase(it);
    }
}

void TLayeredWindow::SetCurrentLayer(int layer) {
    if (layer == mCurrentLayer) return;
    mCurrentLayer = layer;
    TWindowClearFlags hide(~uint32_t(kVisible), false);
    ForEachChild(&hide, false);
    // kAllLayers shows the list of layer 0. An index out of range makes no child visible again.
    int shown = layer == kAllLayers ? 0 : layer;
    if (shown >= 0 && unsigned(shown) < mLayerCount) {
        for (TWindow* window : mLayers[shown]) window->SetFlags(window->GetFlags() | kVisible);
    }
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
}
