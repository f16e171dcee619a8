// TWindowAnim: forwards the task's steps to its window.
#include "windows/windowanim.h"

#include "windows/window.h"

TWindowAnim::TWindowAnim(TWindow* window) : TAnimTask(nullptr), mWindow(window) {}

TWindowAnim::~TWindowAnim() {
    if (mWindow) mWindow->DetachWindowAnim();
}

bool TWindowAnim::Animate() { return mWindow && mWindow->OnTaskAnimate(); }
