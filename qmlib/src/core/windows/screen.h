// TScreen: the modal window at the bottom of the stack that covers the whole display. It clears
// the display while nothing lies above it and shows the cached layer when there is one.
#pragma once

#include "windows/modalwindow.h"

QM_DECLARE_WINDOW_FACTORY(TScreen)

class TScreen : public TModalWindow {
    QM_DECLARE_WINDOW_CLASS(TScreen)
public:
    TScreen();
    void Draw() override;

    TColor const& GetFillColor() const { return mFillColor; }
    void SetFillColor(TColor const& colour) { mFillColor = colour; }

private:
    TColor mFillColor{0, 0, 0, 0};
};
