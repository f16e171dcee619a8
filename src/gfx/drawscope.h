// Drawing scope guards: zrTBegin2d / TBegin2d open 2-D drawing and close it in Done() when it
// opened; tPreventClipping lets a window draw over the whole 800x600 screen for its lifetime.
#pragma once

class zrTBegin2d {
public:
    zrTBegin2d();
    ~zrTBegin2d() = default;
    bool Began() const { return m_Began; }
    void Done();

private:
    bool m_Began;
};

class TBegin2d {
public:
    TBegin2d();
    bool Began() const { return m_Began; }
    void Done();

private:
    bool m_Began;
};

class tPreventClipping {
public:
    tPreventClipping();
    ~tPreventClipping();
    tPreventClipping(tPreventClipping const&) = delete;
    tPreventClipping& operator=(tPreventClipping const&) = delete;
};
