// The unscrolled text window.
#include "ui/zrtextx.h"

#include "util/zrlog.h"

// Draws as its base does, only logs a requested scroll position, and returns false from both of
// its mouse handlers.
QM_IMPLEMENT_WINDOW_CLASS(zrTextX, TText)
ZR_IMPLEMENT_AUTOREG(zrTextX, "zrTextX")

void zrTextX::Draw() { TText::Draw(); }

void zrTextX::SetScroll(float x, float y) { LOGIT("zrTextX::SetScroll(%f, %f)\n", double(x), double(y)); }

bool zrTextX::OnMouseDown(TPoint const&) { return false; }
bool zrTextX::OnMouseMove(TPoint const&) { return false; }
