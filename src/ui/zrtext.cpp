// The aligned text window.
#include "ui/zrtext.h"

#include "gfx/drawscope.h"
#include "windows/windowstyle.h"

// Places a text inside its parent while it is initialised, then draws it with or without clipping
// as the style asked.
QM_IMPLEMENT_WINDOW_CLASS(zrText, TText)
ZR_IMPLEMENT_AUTOREG(zrText, "zrText")

namespace {
// Offset on one axis: 1 centres, 2 puts the window at the far edge, anything else at 0.
int AlignedOffset(int choice, int outer, int inner) {
    if (choice == 1) return (outer - inner) / 2;
    if (choice == 2) return outer - inner;
    return 0;
}
}  // namespace

void zrText::Init(TWindowStyle& style) {
    TText::Init(style);
    m_Unclipped = style.GetBool("clipped", false);
    int flags = style.GetInt("box_flags", 0);
    TWindow* parent = GetParent();
    int parentW = parent ? int(parent->GetWindowWidth()) : 0;
    int parentH = parent ? int(parent->GetWindowHeight()) : 0;
    // Bits 0-1 choose across, bits 2-3 down: flags of 9 centre a 200x50 window and drop it to the
    // bottom of an 800x600 parent, at (300, 550).
    int x = AlignedOffset(flags & 3, parentW, int(GetWindowWidth()));
    int y = AlignedOffset((flags & 12) >> 2, parentH, int(GetWindowHeight()));
    SetWindowPos(x, y);
}

void zrText::Draw() {
    if (!m_Unclipped) {
        TText::Draw();
        return;
    }
    // Must stay a named local: it then lives until the function returns and so spans the base
    // draw.
    tPreventClipping wholeScreen;
    TText::Draw();
}

bool zrText::OnMouseDown(TPoint const&) { return false; }
