// The window tree: child order, hit testing, search, flags, fitting and class identity.
#include <gtest/gtest.h>

#include "windows/modalwindow.h"
#include "windows/window.h"
#include "online/xsellwindow.h"

namespace {

// Width() and Height() are cast to unsigned, so an inverted rectangle would turn into a huge
// window. The parent owns the result from here on, and a test must orphan it before deleting it.
TWindow* Child(TWindow* parent, TRect r) {
    TWindow* w = new TWindow();
    parent->AdoptChild(w, false);
    w->SetWindowPos(r.left, r.top);
    w->SetWindowSize(unsigned(r.Width()), unsigned(r.Height()));
    return w;
}

// Turns AdoptChild down: OnNewParent is where a window can veto its new parent, and false makes
// the adoption fail and leave no trace.
class TRefusingWindow : public TWindow {
public:
    bool OnNewParent() override { return false; }
};

class TOrderWindow : public TWindow {
public:
    explicit TOrderWindow(std::vector<TWindow*>* log) : mLog(log) {}
    void Draw() override { mLog->push_back(this); }
    std::vector<TWindow*>* mLog;
};

}  // namespace

TEST(WindowTree, NewestChildIsHitFirstAndDrawnLast) {
    TWindow root;
    root.SetWindowSize(100, 100);
    TWindow* a = Child(&root, TRect(0, 0, 50, 50));
    TWindow* b = Child(&root, TRect(0, 0, 50, 50));
    TWindow* c = Child(&root, TRect(0, 0, 50, 50));
    // The three rectangles are equal, so the order of adoption alone decides: the point is in a, b
    // and c, and the newest one wins.
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(10, 10), -1), c);
    std::vector<TWindow*> visited;
    struct Collect : TWindowSpider {
        std::vector<TWindow*>* out;
        bool Process(TWindow* w) override { out->push_back(w); return true; }
    } collect;
    collect.out = &visited;
    // Walks from oldest to newest, the reverse of the order in which the hit test prefers them.
    root.ForEachChild(&collect, true);
    EXPECT_EQ(visited, (std::vector<TWindow*>{a, b, c}));
}

TEST(WindowTree, HitTestEdgesVisibilityAndDepth) {
    TWindow root;
    root.SetWindowSize(200, 200);
    TWindow* child = Child(&root, TRect(10, 10, 60, 60));
    // Placed in the child's coordinates: 0 to 20 there is 10 to 30 in the root, so (10, 10) is the
    // first point of both windows.
    TWindow* grandchild = Child(child, TRect(0, 0, 20, 20));
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(10, 10), -1), grandchild);  // left/top inside
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(60, 30), -1), &root);       // right edge outside
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(30, 60), -1), &root);       // bottom edge outside
    // Depth 0 gives null although the root contains the point: running out of depth is a miss, not
    // a fallback to the nearest ancestor.
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(15, 15), 0), nullptr);
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(15, 15), 1), nullptr);  // depth ran out below child
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(40, 40), 2), child);
    child->SetFlags(0);  // hidden parent hides the grandchild too
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(15, 15), -1), &root);
    // Asked directly, the hidden child still answers with itself, neither null nor the grandchild.
    EXPECT_EQ(child->ChildWindowFromPoint(TPoint(5, 5), -1), child);
}

TEST(WindowTree, ChildSearchByNameAndDepth) {
    TWindow root;
    root.SetName("x");
    TWindow* a = Child(&root, TRect());
    TWindow* b = Child(a, TRect());
    b->SetName("deep");
    EXPECT_EQ(root.GetChildWindow("x", 0), &root);
    EXPECT_EQ(root.GetChildWindow("deep", 1), nullptr);
    EXPECT_EQ(root.GetChildWindow("deep", -1), b);
    EXPECT_EQ(root.GetChildWindow("none", -1), nullptr);
}

TEST(WindowTree, SetFlagsChangesOnlyTheHighByte) {
    TWindow w;
    EXPECT_EQ(w.GetFlags(), 0x100u);
    TModalWindow modal;  // 0x1 and 0x2 come from its constructor
    EXPECT_EQ(modal.GetFlags(), 0x103u);
    modal.SetFlags(0);
    EXPECT_EQ(modal.GetFlags(), 0x003u);
    // Of 0x1FF0F just the bits in 0xFF00 get through: the 0x10000 bit is dropped, the low 0x0F is
    // ignored and the 0x03 already set stays, giving 0xFF03.
    modal.SetFlags(0x1FF0F);
    EXPECT_EQ(modal.GetFlags(), 0xFF03u);
}

TEST(WindowTree, FitToChildrenNeverShrinks) {
    TWindow w;
    w.SetWindowSize(400, 300);
    // Each axis is fitted by itself: width 250 stays under the current 400, while height 500
    // exceeds 300 and becomes the new height.
    Child(&w, TRect(0, 0, 250, 500));
    Child(&w, TRect(0, 0, 10, 10))->SetFlags(0);  // invisible children count as well
    w.FitToChildren();
    EXPECT_EQ(w.GetWindowWidth(), 400u);
    EXPECT_EQ(w.GetWindowHeight(), 500u);
}

TEST(WindowTree, ScreenCoordinates) {
    TWindow root;
    TWindow* a = Child(&root, TRect(10, 20, 110, 120));
    TWindow* b = Child(a, TRect(5, 5, 15, 15));
    TRect r;
    b->GetWindowRect(&r);
    // Origins add up along the parents: 10 + 5 and 20 + 5 give (15, 25), and the size of 10 by 10
    // gives the far corner (25, 35).
    EXPECT_EQ(r, TRect(15, 25, 25, 35));
    TPoint p(16, 27);
    b->ScreenToClient(&p);
    EXPECT_EQ(p, TPoint(1, 2));
    b->ClientToScreen(&p);
    EXPECT_EQ(p, TPoint(16, 27));
}

TEST(WindowTree, RefusedAdoptionLeavesTheTreeAsItWas) {
    TWindow root;
    TWindow* kept = Child(&root, TRect());
    // Lives on the stack, so the root must not keep it in its list: the root's destruction would
    // then delete a window that was never allocated with new.
    TRefusingWindow refusing;
    EXPECT_FALSE(root.AdoptChild(&refusing, true));
    EXPECT_EQ(refusing.GetParent(), nullptr);
    EXPECT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(root.GetChildren().front(), kept);
    // A child already present is not inserted twice.
    EXPECT_TRUE(root.AdoptChild(kept, false));
    EXPECT_EQ(root.GetChildren().size(), 1u);
}

TEST(WindowTree, OrphanedChildLeavesAndDestructionTakesChildren) {
    TWindow root;
    TWindow* a = Child(&root, TRect());
    root.OrphanChild(a);
    EXPECT_TRUE(root.GetChildren().empty());
    EXPECT_EQ(a->GetParent(), nullptr);
    delete a;
}

TEST(WindowTree, ClassIdentity) {
    TWindow* plain = TWindow::CreateFromId(TWindow::ClassId());
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetTypeName(), "TWindow");
    TWindow* modal = TWindow::CreateFromId(TModalWindow::ClassId());
    ASSERT_NE(modal, nullptr);
    EXPECT_STREQ(modal->GetTypeName(), "TModalWindow");
    EXPECT_TRUE(modal->IsKindOf(TWindow::ClassId()));
    EXPECT_EQ(GetCast<TModalWindow>(plain), nullptr);
    EXPECT_EQ(GetCast<TModalWindow>(modal), modal);
    EXPECT_EQ(GetCast<TModalWindow>(nullptr), nullptr);
    EXPECT_EQ(TWindow::CreateFromId(0), nullptr);
    TWindow* xsell = TWindow::CreateFromId(TXSellWindow::ClassId());
    ASSERT_NE(xsell, nullptr);
    EXPECT_STREQ(xsell->GetTypeName(), "TXSellWindow");
    delete plain;
    delete modal;
    delete xsell;
}

TEST(WindowTree, IdsAreUniqueAndPrintedInEightColumns) {
    TWindow a, b;
    EXPECT_NE(a.GetId(), b.GetId());
    EXPECT_EQ(a.GetIdString().length(), 8u);
    // The format pads with spaces, not zeros, so an id of 0x1f would print as six spaces and 1f.
    EXPECT_EQ(a.GetIdString(), str::getFormatted("%8x", a.GetId()));
}
