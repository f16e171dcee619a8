// TWindow placement from a description: the name, position and size a window takes from its
// style, with positions relative to the parent's centre or far edge and sizes relative to the
// parent's size.
#include "windows/window.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"

namespace {

// The encoding's boundaries: kCenter is 80000, kMax 160000.
constexpr int kAbsoluteLimit = 40000;
// Positions from 40001 to 106666 are offsets from the parent's centre, written around 80000;
// larger ones are offsets from its far edge, written around 160000. In a parent 800 wide, 159900
// gives 700.
constexpr int kCentreLimit = 106666;
constexpr int kCenter = 80000;
constexpr int kMax = 160000;
constexpr int kAbsoluteSizeLimit = 80000;

enum { kAlignHCenter = 1, kAlignRight = 2, kAlignVCenter = 4, kAlignBottom = 8 };

// True when the result depends on the parent's size, so that SizeAndPosition can leave the window
// alone while that size is still 0.
bool NeedsParentExtent(int pos, int size) {
    return pos < 0 || size < 0 || size > kAbsoluteSizeLimit || pos > kAbsoluteLimit;
}

}  // namespace

void TWindow::Init(TWindowStyle& style) {
    mName = style.GetString("name", str());
    SizeAndPositionFromStyle(style);
}

void TWindow::PostChildrenInit(TWindowStyle& style) {
    // Fitting comes first because the second placement keeps any size that is already non-zero.
    if (style.GetBool("fit", false)) FitToChildren();
    SizeAndPositionFromStyle(style);
}

void TWindow::SizeAndPositionFromStyle(TWindowStyle& style) {
    int x = style.GetInt("x", 0);
    int y = style.GetInt("y", 0);
    int w = style.GetInt("w", int(GetWindowWidth()));
    int h = style.GetInt("h", int(GetWindowHeight()));
    int align = style.GetInt("align", -1);
    SizeAndPosition(x, y, w, h, align);
}

void TWindow::SizeAndPosition(int x, int y, int w, int h, int align) {
    if (mParent) {
        if (NeedsParentExtent(x, w) && mParent->GetWindowWidth() == 0) return;
        if (NeedsParentExtent(y, h) && mParent->GetWindowHeight() == 0) return;
    }
    // A relative or negative position cannot be resolved for a window without size.
    if ((unsigned(x) > unsigned(kAbsoluteLimit) && w == 0) ||
        (unsigned(y) > unsigned(kAbsoluteLimit) && h == 0)) {
        // The unsigned casts turn negative positions into huge values, so one comparison catches
        // both negative and relative ones.
        return;
    }
    bool alignGiven = align != -1;
    int bits = alignGiven ? align : 0;
    FixSize(&x, &w, &TWindow::GetWindowWidth, bits & kAlignHCenter, bits & kAlignRight, alignGiven);
    FixSize(&y, &h, &TWindow::GetWindowHeight, bits & kAlignVCenter, bits & kAlignBottom, alignGiven);

    // A non-zero edge or size the window already has wins over the style; zero counts as not set.
    // This lets Init and PostChildrenInit both run the placement, the second filling in what the
    // first left at zero.
    int left = mRect.left != 0 ? mRect.left : x;
    int top = mRect.top != 0 ? mRect.top : y;
    SetWindowPos(left, top);
    unsigned width = GetWindowWidth() != 0 ? GetWindowWidth() : unsigned(w);
    unsigned height = GetWindowHeight() != 0 ? GetWindowHeight() : unsigned(h);
    SetWindowSize(width, height);
}

// Resolves one axis, with extent choosing the parent's width or height. The early returns leave
// both values as they came in.
void TWindow::FixSize(int* pos, int* size, unsigned int (TWindow::*extent)() const, bool centre,
                      bool farEdge, bool alignGiven) const {
    int p = *pos;
    int s = *size;
    // Alignment shifts the position before it is decoded, and centre-relative positions skip it
    // because they are centred below. Right-aligned, 159990 with width 100 becomes 159890, which
    // in a parent of 800 is 690, so the window ends 10 short of the edge.
    if (p < kAbsoluteLimit || p > kCentreLimit) {
        if (centre) {
            if (s == 0) return;
            p -= s / 2;
        } else if (farEdge) {
            if (s == 0) return;
            p -= s;
        }
    }
    if (!mParent) {
        *pos = p;
        *size = s;
        return;
    }
    int parentExtent = int((mParent->*extent)());
    if (s > kAbsoluteSizeLimit) {
        if (p <= kAbsoluteLimit) {
            if (!alignGiven && p < 0) p = parentExtent + p;
            // A size above 80000 means the space left in the parent, adjusted by its distance from
            // 160000: position 10 and size 159980 in a parent of 800 give 770.
            s = parentExtent - p + (s - kMax);
        } else if (p <= kCentreLimit) {
            int q = p - kCenter;
            if (q < 0) {
                // Takes the widest span centred on the given point: in a parent of 800, 79950 with
                // size 160000 gives 0 to 700, centred on 350.
                s = parentExtent + 2 * q + (s - kMax);
                p = 0;
            } else {
                s = parentExtent - 2 * q + (s - kMax);
                p = 2 * q;
            }
        }
    } else if (s < 0) {
        // A negative size reaches back from the position: 200 with -50 becomes position 150, size
        // 50.
        s = -s;
        if (s <= kAbsoluteSizeLimit) {
            if (p > kCentreLimit) {
                p = parentExtent + p - kMax - s;
            } else if (p > kAbsoluteLimit) {
                p = p - kCenter + parentExtent / 2 - s / 2 - s;
            } else {
                if (!alignGiven && p < 0) p = parentExtent + p;
                p -= s;
            }
        }
    } else {
        if (p > kCentreLimit) {
            p = parentExtent + p - kMax;
        } else if (p > kAbsoluteLimit) {
            // For example, 80010 with size 100 in a parent of 800 gives 10 + 400 - 50 = 360.
            p = p - kCenter + parentExtent / 2 - s / 2;
        } else if (!alignGiven && p < 0) {
            p = parentExtent + p;
        }
    }
    *pos = p;
    *size = s;
}
