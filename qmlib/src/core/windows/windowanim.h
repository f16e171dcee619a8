// TWindowAnim: the animation task of one window. It runs in the task list of the window's modal
// layer, on that layer's clock, and calls the window's OnTaskAnimate until that returns false or
// the window goes away.
#pragma once

#include "foundation/animtask.h"

class TWindow;

class TWindowAnim : public TAnimTask {
public:
    explicit TWindowAnim(TWindow* window);
    ~TWindowAnim() override;

    bool Animate() override;
    TWindow* GetWindow() const { return mWindow; }
    // The window is going away or stopped its animation; the task ends at its next run.
    void DetachWindow() { mWindow = nullptr; }

private:
    TWindow* mWindow;
};
