// TWindowSpider: the visitor that ForEachChild hands each child to, and the small visitors the
// window tree itself uses (destroying children, measuring them, clearing flags, telling the
// windows of a popped modal layer).
#pragma once

#include <cstdint>

class TWindow;
class TWindowManager;

class TWindowSpider {
public:
    virtual ~TWindowSpider() = default;
    // False stops the walk.
    virtual bool Process(TWindow* window) = 0;
};

// Orphans each child and hands it to the window manager for deferred destruction.
class ChildrenDelete : public TWindowSpider {
public:
    ChildrenDelete(TWindow* parent, TWindowManager* manager) : mParent(parent), mManager(manager) {}
    bool Process(TWindow* window) override;

private:
    TWindow* mParent;
    TWindowManager* mManager;
};

// The largest right and bottom edge over the children, seeded with the window's own size.
class GetLargest : public TWindowSpider {
public:
    GetLargest(int32_t width, int32_t height) : mRight(width), mBottom(height) {}
    bool Process(TWindow* window) override;
    int32_t mRight;
    int32_t mBottom;
};

// Keeps only the flag bits of mask, optionally over the whole subtree.
class TWindowClearFlags : public TWindowSpider {
public:
    TWindowClearFlags(uint32_t mask, bool recursive) : mMask(mask), mRecursive(recursive) {}
    bool Process(TWindow* window) override;

private:
    uint32_t mMask;
    bool mRecursive;
};

// Tells every descendant, children before their parents, that its modal layer was popped.
class TModalPoppedSpider : public TWindowSpider {
public:
    bool Process(TWindow* window) override;
};
