// Placement of a window from its description's x, y, w, h and align values.
#include <gtest/gtest.h>

#include "windows/window.h"

namespace {

// An x near this value is an offset from the parent's middle: kCenter + 50 in a parent 800 wide
// puts the window's centre at 450, so a width of 200 starts at 350.
constexpr int kCenter = 80000;
// As a position it counts back from the far edge: 800 - 10 = 790. As a size, the offset and x both
// come off the parent's width: 800 - 20 - 10 = 770.
constexpr int kMax = 160000;
// Not the same as align 0: x = -10 becomes 790 without an align but stays -10 with align 0.
constexpr int kNoAlign = -1;

struct PlacementCase {
    char const* what;
    int x, w, align;
    int left, width;
};

}  // namespace

TEST(Placement, HorizontalEncodingsInAParent800Wide) {
    // A full-width window centred off the middle shrinks to fit: a centre at 450 leaves 350 on the
    // right, so it is 700 wide and starts at 100.
    PlacementCase cases[] = {
        {"centred", kCenter, 200, kNoAlign, 300, 200},
        {"centre offset", kCenter + 50, 200, kNoAlign, 350, 200},
        {"far edge places the left edge", kMax - 10, 100, kNoAlign, 790, 100},
        {"far edge, right aligned", kMax - 10, 100, 2, 690, 100},
        {"negative counts from the far edge", -10, 100, kNoAlign, 790, 100},
        {"negative with align given", -10, 100, 0, -10, 100},
        {"as wide as the parent", 0, kMax, kNoAlign, 0, 800},
        {"parent width less 20", 10, kMax - 20, kNoAlign, 10, 770},
        {"relative size right of centre", kCenter + 50, kMax, kNoAlign, 100, 700},
        {"relative size left of centre", kCenter - 50, kMax, kNoAlign, 0, 700},
        {"negative size ends at x", 500, -100, kNoAlign, 400, 100},
        {"centred on x", 100, 50, 1, 75, 50},
        {"centred on x without a size", 100, 0, 1, 100, 0},
    };
    for (PlacementCase const& c : cases) {
        // Each case needs a fresh pair, since a window that already has coordinates ignores a
        // later placement.
        TWindow parent;
        parent.SetWindowSize(800, 600);
        TWindow* w = new TWindow();
        parent.AdoptChild(w, false);
        w->SizeAndPosition(c.x, 0, c.w, 10, c.align);
        EXPECT_EQ(w->GetRect().left, c.left) << c.what;
        EXPECT_EQ(int(w->GetWindowWidth()), c.width) << c.what;
    }
}

TEST(Placement, VerticalAxisUsesTheParentHeight) {
    TWindow parent;
    parent.SetWindowSize(800, 600);
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    w->SizeAndPosition(0, kMax - 10, 10, 50, 8);  // bottom edge at 590
    EXPECT_EQ(w->GetRect().top, 540);
    EXPECT_EQ(w->GetRect().bottom, 590);
}

TEST(Placement, AWindowWithoutSizeIsPlacedOnceItsChildrenSizedIt) {
    TWindow parent;
    parent.SetWindowSize(800, 600);
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    w->SizeAndPosition(kCenter, 0, 0, 0, kNoAlign);  // at Init: nothing can be resolved
    EXPECT_EQ(w->GetRect(), TRect());
    TWindow* content = new TWindow();
    w->AdoptChild(content, false);
    content->SetWindowSize(300, 40);
    w->FitToChildren();
    // The window is now 300 wide, so centring resolves to 400 - 150 = 250.
    w->SizeAndPosition(kCenter, 0, int(w->GetWindowWidth()), int(w->GetWindowHeight()), kNoAlign);
    EXPECT_EQ(w->GetRect().left, 250);
    // Coordinates already set are not changed by a later placement.
    w->SizeAndPosition(0, 0, 10, 10, kNoAlign);
    EXPECT_EQ(w->GetRect().left, 250);
    EXPECT_EQ(w->GetWindowWidth(), 300u);
}

TEST(Placement, ParentWithoutWidthLeavesRelativeWindowsUnplaced) {
    TWindow parent;
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    // Without a parent width the centre is unknown, and then even the given size is not applied.
    w->SizeAndPosition(kCenter, 0, 100, 10, kNoAlign);
    EXPECT_EQ(w->GetRect(), TRect());
}
