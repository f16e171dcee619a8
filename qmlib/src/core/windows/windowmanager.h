// TWindowManager: connects the platform's event stream to the window tree. It keeps the modal
// stack (the screen at the bottom, dialogs above it), the keyboard focus, the windows that have
// captured the mouse, deferred destruction, the queue of posted window messages, the attached
// window script, and draws frames from the stack.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "events/event.h"
#include "foundation/str.h"
#include "foundation/task.h"
#include "foundation/vecmath.h"
#include "windows/window.h"

class TDialog;
class TModalWindow;
class TScreen;
class TMessage;
class TLuaFunction;
class TTexture;
class TWindowScriptLink;

// Offered every untargeted message before the focus window; owned by the manager once added.
class TMessageHook {
public:
    virtual ~TMessageHook() = default;
    virtual bool HandleMessage(TMessage* message) = 0;
};

// Answers TWindow::OnMouseHover; not owned by the manager.
class THoverHandler {
public:
    virtual ~THoverHandler() = default;
    virtual bool Hover(TWindow* window, TPoint const& point) = 0;
};

// The class id of the cross-sell window, a type every attached script knows. The cross-sell
// window stands above the window tree (online/xsellwindow.cpp defines this).
intptr_t XSellWindowClassId();

class TWindowManager {
public:
    using TWindowList = std::list<TWindow*>;
    using TModalStack = std::list<TModalWindow*>;

    // The platform creates the one instance; it becomes the instance until it is destroyed.
    TWindowManager();
    ~TWindowManager();
    TWindowManager(TWindowManager const&) = delete;
    TWindowManager& operator=(TWindowManager const&) = delete;

    static TWindowManager* GetInstance();

    // Script.
    TWindowScriptLink* GetScript() const { return mScript; }
    void AttachWindowScript(TWindowScriptLink* script);
    void AddWindowType(str const& name, intptr_t classId);
    bool EnableStringTable(bool enable);
    void DoLuaString(TWindow* parent, str const& code);
    void SetTopModalOnly(bool topOnly) { mTopModalOnly = topOnly; }
    bool GetTopModalOnly() const { return mTopModalOnly; }
    bool OnMouseHover(TWindow* window, TPoint const& point);
    void SetHoverHandler(THoverHandler* handler) { mHoverHandler = handler; }

    // Modal stack; the top is the front of the list.
    TModalWindow* GetTopModalWindow() const;
    TScreen* GetScreen() const { return mScreen; }
    TModalStack const& GetModalStack() const { return mModalStack; }
    void PushModal(TModalWindow* modal);
    void SetScreen(TScreen* screen);
    void _PopModal();
    void PopModal(str const& nameOrId);
    // Pushes a new dialog built by the script file, showing the body and title texts.
    TDialog* DisplayDialog(str const& script, str const& body, str const& title, str const& name);

    // Focus.
    TWindow* GetFocus() const { return mFocus; }
    void SetFocusWindow(TWindow* window) { mFocus = window; }

    // Mouse capture.
    void AddMouseListener(TWindow* window);
    void RemoveMouseListener(TWindow* window);
    // Where a listener walk goes on after a step: it, or after removals the entry still holding
    // the window it held (the end when none); clears the listeners-changed flag.
    TWindowList::iterator NextListenerWindow(TWindowList::iterator it);
    TWindowList const& GetMouseListeners() const { return mMouseListeners; }
    TWindow* GetMouseWindow() const { return mMouseWindow; }

    // Deferred destruction.
    void SafeDestroyWindow(TWindow* window);
    void ClearDestroyedWindows();
    void OnDestroyWindow(TWindow* window);

    // Events.
    void HandleEvent(TEvent* event);

    // Messages.
    void PostWindowMessage(TMessage* message);
    void DispatchMessages();
    void DispatchWindowMessage(TMessage* message);
    void OnScriptMessage(TMessage* message, TLuaFunction* command);
    std::list<TMessageHook*>& GetMessageHooks() { return mMessageHooks; }
    size_t GetQueuedMessageCount() const { return mMessageQueue.size(); }

    // Drawing.
    void InvalidateScreen() { mScreenInvalid = true; }
    bool IsScreenInvalid() const { return mScreenInvalid; }
    void DrawStack();
    void DrawLayer(TWindow::EDrawMode mode);
    void SetDrawingDisabled(bool disabled) { mDrawingDisabled = disabled; }
    bool GetDrawingDisabled() const { return mDrawingDisabled; }
    void SetOutlineUnderMouse(bool outline) { mOutlineUnderMouse = outline; }
    std::shared_ptr<TTexture> const& GetScreenTarget() const { return mScreenTarget; }
    void SetScreenTarget(std::shared_ptr<TTexture> const& target) { mScreenTarget = target; }
    TWindowList& GetOverlayWindows() { return mOverlayWindows; }

    // The configuration value "overlaymouse" is set to a non-zero number.
    static bool OverlayMouseEvents();

private:
    void TakeMouseListenersAway();
    void RegisterScriptGlobals();
    void RouteMouseEvent(TEvent const& received, TEvent copy);
    // True when a listener took the event or the top modal window changed.
    bool RouteToListeners(TEvent copy);
    bool RouteToOverlays(TEvent copy);
    void SetMouseWindow(TWindow* window);
    void DrawOutline();
    void RemoveMessageTargetsIn(TWindow* window);
    bool MatchesKey(TWindow* window, str const& key) const;

    std::shared_ptr<TTexture> mScreenTarget;
    TScreen* mScreen = nullptr;
    bool mModalPopped = false;
    uint32_t mLastDrawTime = 0;
    TModalStack mModalStack;
    TWindowList mDestroyList;
    TWindowList mOverlayWindows;
    bool mDrawingDisabled = false;
    bool mTopModalOnly = false;
    bool mScreenInvalid = true;
    bool mOutlineUnderMouse = false;
    bool mListenersChanged = false;
    TWindow* mMouseWindow = nullptr;
    TWindowList mMouseListeners;
    TWindow* mNextListener = nullptr;  // the entry a listener walk goes on with
    TWindow* mFocus = nullptr;
    TWindowScriptLink* mScript = nullptr;
    std::list<TMessage*> mMessageQueue;
    std::list<TMessageHook*> mMessageHooks;
    THoverHandler* mHoverHandler = nullptr;
    bool mQuitting = false;
};
