// TRolloverWindow: a hot area of a menu. While the pointer is over it, the window it names
// ("activate") is shown, with the text "text" when that window is a text; it is hidden again
// when the pointer leaves.
#pragma once

#include "foundation/str.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TRolloverWindow)

class TRolloverWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TRolloverWindow)
public:
    TRolloverWindow() = default;
    ~TRolloverWindow() override;

    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;

    bool IsActive() const { return m_Active; }

private:
    void Activate(bool on);
    void StopListening();

    str m_Activate;
    str m_Text;
    bool m_Active = false;
};
