// TScrolledWindow: pairs its first non-slider child (the content) with a slider it creates
// along its right edge (or bottom edge with "hslider"); the slider scrolls the content.
#pragma once

#include "binding/zrclassreg.h"
#include "windows/window.h"

class TSlider;

QM_DECLARE_WINDOW_FACTORY(TScrolledWindow)

class TScrolledWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TScrolledWindow)
public:
    ZR_DECLARE_AUTOREG
    TScrolledWindow() = default;
    ~TScrolledWindow() override = default;

    void PostChildrenInit(TWindowStyle& style) override;
    // Sets the slider to a; the slider then reports the change back to this window.
    void SetScroll(float a, float b) override;
    bool OnMessage(TMessage* message) override;

    TWindow* GetContent() const { return m_Content; }
    TSlider* GetSlider() const { return m_Slider; }

private:
    void OnSliderChanged();
    bool OnPage(TMessage* message, bool down);
    // Moves the content up by v of the part that does not fit.
    void SubScrollV(float v);

    TWindow* m_Content = nullptr;
    TSlider* m_Slider = nullptr;
    int m_Snap = 4;
};
