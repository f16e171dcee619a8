// TWindow: a node of the window tree. Every dialog, button, picture and screen is a window: a
// rectangle in its parent's coordinates, a name, flag bits, a process-unique id and an ordered
// list of owned children (the newest at the front, drawn last, hit first).
#pragma once

#include <cstdint>
#include <list>

#include "events/event.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TWindow;
class TWindowAnim;
class TWindowSpider;
class TWindowStyle;
class TModalWindow;
class TMessage;

// Class identity without language RTTI. A class X with a default constructor has a factory
// XDynamicCreate() and its ClassId() is that factory's address; a class without one answers
// the address of its own ClassId function.
using TWindowFactory = TWindow* (*)();

#define QM_DECLARE_WINDOW_FACTORY(X) TWindow* X##DynamicCreate();

#define QM_DECLARE_WINDOW_CLASS(X)                     \
public:                                                \
    static intptr_t ClassId();                         \
    char const* GetTypeName() const override;          \
    bool IsKindOf(intptr_t id) const override;

#define QM_IMPLEMENT_WINDOW_IDENTITY(X, Base)                                             \
    char const* X::GetTypeName() const { return #X; }                                     \
    bool X::IsKindOf(intptr_t id) const { return id == ClassId() || Base::IsKindOf(id); }

#define QM_IMPLEMENT_WINDOW_CLASS(X, Base)                                             \
    TWindow* X##DynamicCreate() { return new X(); }                                    \
    intptr_t X::ClassId() { return reinterpret_cast<intptr_t>(&X##DynamicCreate); }    \
    QM_IMPLEMENT_WINDOW_IDENTITY(X, Base)

#define QM_IMPLEMENT_ABSTRACT_WINDOW_CLASS(X, Base)                                    \
    intptr_t X::ClassId() { return reinterpret_cast<intptr_t>(&X::ClassId); }          \
    QM_IMPLEMENT_WINDOW_IDENTITY(X, Base)

QM_DECLARE_WINDOW_FACTORY(TWindow)

class TWindow {
public:
    using TChildList = std::list<TWindow*>;
    using TChildIterator = TChildList::iterator;

    enum EFlags : uint32_t {
        kModal = 0x1,
        kTakesFocus = 0x2,
        kCachedLayer = 0x4,
        kBeginGroup = 0x8,
        kVisible = 0x100,
        kDrawnCached = 0x400,
        kOpaque = 0x800,
    };
    // 0 everything visible; 1 the cached layer pass; 2 the live pass over what 1 left.
    enum EDrawMode { kDrawNormal = 0, kDrawCached = 1, kDrawLive = 2 };

    TWindow();

    static intptr_t ClassId();
    virtual char const* GetTypeName() const;
    virtual bool IsKindOf(intptr_t id) const;
    virtual ~TWindow();

    virtual bool OnNewParent();
    virtual void Init(TWindowStyle& style);
    virtual void PostChildrenInit(TWindowStyle& style);
    virtual void Draw();
    virtual void PostDraw();
    virtual bool AdoptChild(TWindow* child, bool init);
    virtual void OrphanChild(TWindow* child);
    virtual void OnParentModalPopped();
    virtual void SetScroll(float x, float y);
    virtual bool OnMessage(TMessage* message);
    virtual bool OnTaskAnimate();
    virtual bool OnMouseDown(TPoint const& point);
    virtual bool OnExtendedMouseEvent(TPoint const& point, TEvent::EOtherMouseCode code);
    virtual bool OnMouseUp(TPoint const& point);
    virtual bool OnMouseMove(TPoint const& point);
    virtual bool OnMouseLeave();
    virtual bool CanAcceptFocus();
    virtual bool OnChar(char c);
    virtual bool OnUTF8Char(str text);
    virtual bool OnKeyDown(char key, unsigned int modifiers);
    virtual bool OnKeyUp(char key);
    virtual bool OnMouseHover(TPoint const& point);
    virtual void OnSetFocus(TWindow* previous);
    virtual void OnKillFocus(TWindow* next);
    virtual bool Init();

    // Creates a window of the class the id names; null for a class without a factory.
    static TWindow* CreateFromId(intptr_t id);
    template <class T> T* GetCast() { return IsKindOf(T::ClassId()) ? static_cast<T*>(this) : nullptr; }

    // Tree.
    TWindow* GetParent() const { return mParent; }
    TChildList& GetChildren() { return mChildren; }
    void DestroyAllChildren();
    void ForEachChild(TWindowSpider* spider, bool reverse);
    TModalWindow* FindParentModal() const;
    TWindow* GetChildWindow(str const& name, int depth);

    // Identity and flags.
    str const& GetName() const { return mName; }
    void SetName(str const& name) { mName = name; }
    uint32_t GetId() const { return mId; }
    str GetIdString() const;  // the id as "%8x"
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(unsigned int flags);
    bool IsVisible() const { return (mFlags & kVisible) != 0; }

    // Geometry; all integer, in the parent's coordinates unless said otherwise.
    TRect const& GetRect() const { return mRect; }
    unsigned int GetWindowWidth() const { return unsigned(mRect.right - mRect.left); }
    unsigned int GetWindowHeight() const { return unsigned(mRect.bottom - mRect.top); }
    void GetClientRect(TRect* rect) const;
    void GetWindowRect(TRect* rect) const;  // in screen coordinates
    void ClientToParent(TPoint* point) const;
    void ClientToScreen(TPoint* point) const;
    void ScreenToClient(TPoint* point) const;
    void SetWindowPos(int x, int y);
    void SetWindowSize(unsigned int width, unsigned int height);
    void FitToChildren();

    // Hit testing; points in this window's coordinates.
    TWindow* NextChildWindowFromPoint(TPoint const& point, TChildIterator from);
    TWindow* ChildWindowFromPoint(TPoint const& point, int depth);
    bool IsShown() const;

    // Placement from a description.
    void SizeAndPositionFromStyle(TWindowStyle& style);
    // The placement rule on values already read: align -1 means "not given".
    void SizeAndPosition(int x, int y, int w, int h, int align);
    void FixSize(int* pos, int* size, unsigned int (TWindow::*extent)() const, bool centre,
                 bool farEdge, bool alignGiven) const;

    // Per-window animation.
    TWindowAnim* GetWindowAnim();
    void StartWindowAnimation(int periodMs, bool repeat, bool fromNow, bool catchUp);
    void StopWindowAnimation();
    void DetachWindowAnim() { mAnim = nullptr; }

    // Event routing inside the tree (the point of e is in this window's coordinates).
    bool HandleEvent(TEvent const* e, bool focusSet);
    // Delivery of a message to this window and upwards to its modal root.
    void SendWindowMessage(TMessage* message);
    // Draws the window and its children; false when it was not drawn at all.
    bool DoDraw(EDrawMode mode);

protected:
    // Adds bits of the internal low byte, which SetFlags cannot change.
    void AddFlagBits(uint32_t bits) { mFlags |= bits; }

private:
    void UpdateOpaqueRegistration(unsigned int refWidth, unsigned int refHeight);
    bool PassEventOn(TEvent const* e, bool focusSet);
    static void UnregisterOpaque(TModalWindow* modal, TWindow* window);

    TWindow* mParent = nullptr;
    TChildList mChildren;
    TRect mRect;
    str mName;
    uint32_t mFlags = kVisible;
    uint32_t mId;
    TWindowAnim* mAnim = nullptr;
};

// The checked downcast that also accepts a null window.
template <class T> T* GetCast(TWindow* window) {
    return window ? window->GetCast<T>() : nullptr;
}

// Set by a modal window when a hot key fired, so the character event after it is swallowed.
extern bool gIgnoreNextChar;
