// TModalWindow: the root of one layer of the window manager's modal stack (a dialog, a menu
// screen, the game screen). It owns the layer's tasks and clock, maps hot keys to its buttons,
// turns Enter and Escape into default and cancel actions, hands the focus on to a chosen window,
// closes itself on a close message and announces its destruction with kModalClosed.
#pragma once

#include <map>
#include <set>

#include "foundation/clock.h"
#include "foundation/task.h"
#include "windows/window.h"
#include "windows/windowspider.h"

class TTaskList;

QM_DECLARE_WINDOW_FACTORY(TModalWindow)

// What a modal window needs of the buttons inside it; the button class registers one.
class TModalButtonAccess {
public:
    virtual ~TModalButtonAccess() = default;
    virtual bool IsButton(TWindow* window) = 0;
    virtual bool IsDefaultButton(TWindow* button) = 0;
    virtual bool IsCancelButton(TWindow* button) = 0;
    // Presses the button as its hot key does.
    virtual void Press(TWindow* button) = 0;
    // Runs the button's command; true when it did something.
    virtual bool DoCommand(TWindow* button) = 0;

    // Null when no button class is linked in: then no window counts as a button.
    static TModalButtonAccess* Get();
    static void Set(TModalButtonAccess* access);
};

class TModalWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TModalWindow)
public:
    TModalWindow();
    ~TModalWindow() override;

    bool OnNewParent() override;
    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMessage(TMessage* message) override;
    bool OnChar(char c) override;
    bool OnKeyDown(char key, unsigned int modifiers) override;
    void OnSetFocus(TWindow* previous) override;
    virtual void AddHotkey(str key, str button);

    void AdoptTask(TTask* task);
    void DestroyTasks();
    void DoModalProcess(TTask::ETaskContext context);
    TTaskList* GetTaskList() const { return mTasks; }
    TClock* GetClock() { return &mClock; }

    void SetDefaultFocus(TWindow* window);
    TWindow* GetDefaultFocus() const { return mDefaultFocus; }
    void SetOpaqueChild(TWindow* child, bool opaque);

    static str NormalizeKeyString(str key);
    void PressButton(str const& name);

private:
    bool PressHotkey(str const& key);

    TTaskList* mTasks;
    TWindow* mDefaultFocus = nullptr;
    std::set<TWindow*> mOpaqueChildren;
    TClock mClock;
    std::map<str, str> mHotKeys;
};

// Finds the shown default and cancel buttons of a modal window.
class FindDefault : public TWindowSpider {
public:
    bool Process(TWindow* window) override;
    TWindow* mDefault = nullptr;
    TWindow* mCancel = nullptr;
};
