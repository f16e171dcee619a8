// TModalWindow: tasks, clock, focus hand-over, opaque children, close handling and hot keys of
// one modal layer.
#include "windows/modalwindow.h"

#include <algorithm>
#include <cctype>

#include "foundation/debug.h"
#include "foundation/tasklist.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"

namespace {

// Gives a modal layer its focus hand-over, close handling, task list and keyboard shortcuts.
// Buttons are reached through one registered access object; while there is none, a mapped hot key
// logs an error and Enter and Escape end in a default-action message. Hot keys are normalised both
// when they are stored and when they are typed, so different spellings meet in the same map entry.
// Focus and closing go through the window manager and are skipped when there is none.
TModalButtonAccess* sButtonAccess = nullptr;

bool IsButton(TWindow* window) { return sButtonAccess && sButtonAccess->IsButton(window); }

bool Contains(str const& text, char const* word) { return text.find(str(word)) != str::npos; }

// The key must not be empty. The cast is needed because toupper is undefined for negative char
// values.
char UpperLast(str const& key) {
    return char(std::toupper(static_cast<unsigned char>(key[key.length() - 1])));
}

}  // namespace

TModalButtonAccess* TModalButtonAccess::Get() { return sButtonAccess; }
void TModalButtonAccess::Set(TModalButtonAccess* access) { sButtonAccess = access; }

QM_IMPLEMENT_WINDOW_CLASS(TModalWindow, TWindow)

TModalWindow::TModalWindow() : mTasks(new TTaskList()) { AddFlagBits(kModal | kTakesFocus); }

TModalWindow::~TModalWindow() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) {
        manager->PostWindowMessage(NewWindowMessage(kWindowMessageModalClosed, GetIdString()));
    }
    // The tasks go while the children still exist: the base destructor deletes those afterwards,
    // and a TWindowAnim clears mAnim in its window when it dies.
    delete mTasks;
    mTasks = nullptr;
}

bool TModalWindow::OnNewParent() {
    mClock.Start();
    return true;
}

void TModalWindow::PostChildrenInit(TWindowStyle& style) {
    FitToChildren();
    TWindow::PostChildrenInit(style);
}

bool TModalWindow::OnMessage(TMessage* message) {
    if (GetMessageType(message) != kWindowMessageCloseWindow) return false;
    str name = GetMessageName(message);
    if (!name.empty()) {
        // PopModal also pops whatever lies above the named window. It queues the popped windows
        // instead of deleting them, so this object survives the call even when it closes itself.
        if (TWindowManager* manager = TWindowManager::GetInstance()) manager->PopModal(name);
    }
    return true;
}

// --- tasks ---

void TModalWindow::AdoptTask(TTask* task) { mTasks->AdoptTask(task); }
void TModalWindow::DestroyTasks() { mTasks->DestroyAll(); }
void TModalWindow::DoModalProcess(TTask::ETaskContext context) { mTasks->DoAll(context); }

// --- focus and opacity ---

void TModalWindow::SetDefaultFocus(TWindow* window) {
    mDefaultFocus = window;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager || manager->GetFocus() != this) return;
    manager->SetFocusWindow(window);
    if (window) window->OnSetFocus(this);
}

void TModalWindow::OnSetFocus(TWindow*) {
    if (!mDefaultFocus) return;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) return;
    // PushModal and _PopModal make the modal the focus before they call here, so the child learns
    // that the focus came from its modal.
    TWindow* current = manager->GetFocus();
    manager->SetFocusWindow(mDefaultFocus);
    mDefaultFocus->OnSetFocus(current);
}

void TModalWindow::SetOpaqueChild(TWindow* child, bool opaque) {
    if (opaque) {
        mOpaqueChildren.insert(child);
    } else {
        mOpaqueChildren.erase(child);
    }
    uint32_t flags = GetFlags();
    // The modal counts as opaque while at least one child is registered. SetFlags is called only
    // on a change, since it repeats the registration in the enclosing modal layer.
    uint32_t wanted = mOpaqueChildren.empty() ? (flags & ~uint32_t(kOpaque)) : (flags | kOpaque);
    if (wanted != flags) SetFlags(wanted);
}

// --- hot keys ---

str TModalWindow::NormalizeKeyString(str key) {
    if (key.empty()) return key;
    key.downcase();
    if (key.length() > 1 && key[0] == '@') return str("@") + UpperLast(key);
    // The modifiers come out in one fixed order, whatever order they were written in:
    // "Alt-Control-x" becomes "ctrl-alt-X".
    str result;
    if (Contains(key, "shift-")) result = result + "shift-";
    if (Contains(key, "ctrl-") || Contains(key, "control-")) result = result + "ctrl-";
    if (Contains(key, "alt-")) result = result + "alt-";
    return result + UpperLast(key);
}

void TModalWindow::AddHotkey(str key, str button) {
    str normal = NormalizeKeyString(key);
    if (button.empty()) {
        mHotKeys.erase(normal);
    } else {
        mHotKeys[normal] = button;
    }
}

void TModalWindow::PressButton(str const& name) {
    TWindow* found = GetChildWindow(name, -1);
    if (found && IsButton(found)) {
        sButtonAccess->Press(found);
    } else {
        WriteDbg("ERROR: Hot key button not found. Button:'%s'", name.c_str());
    }
}

bool TModalWindow::PressHotkey(str const& key) {
    auto it = mHotKeys.find(key);
    if (it == mHotKeys.end()) return false;
    // The key counts as used even when PressButton finds no such button and merely logs it.
    PressButton(it->second);
    return true;
}

bool TModalWindow::OnKeyDown(char key, unsigned int modifiers) {
    str typed;
    if (modifiers & TEvent::kShift) typed = typed + "shift-";
    if (modifiers & TEvent::kControl) typed = typed + "ctrl-";
    if (modifiers & TEvent::kOption) typed = typed + "alt-";
    typed = typed + key;
    // The exact combination goes first, then the "@" form, which ignores modifiers: Shift with 'A'
    // tries "shift-A" and then "@A".
    if (!PressHotkey(NormalizeKeyString(typed)) && !PressHotkey(str("@") + key)) return false;
    gIgnoreNextChar = true;
    return true;
}

bool TModalWindow::OnChar(char c) {
    enum { kEnter = 13, kEscape = 27 };
    if (c != kEnter && c != kEscape) return false;
    FindDefault finder;
    ForEachChild(&finder, false);
    TWindow* button = c == kEnter ? finder.mDefault : finder.mCancel;
    // When there is no matching button or its command does nothing, the focus window, or this one
    // without a focus, sends the default action message instead.
    if (button && sButtonAccess && sButtonAccess->DoCommand(button)) return true;
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindow* receiver = manager && manager->GetFocus() ? manager->GetFocus() : this;
    receiver->SendWindowMessage(NewWindowMessage(kWindowMessageDefaultAction, str()));
    return true;
}

// --- FindDefault ---

namespace {

// The button and every ancestor up to its nearest modal window are visible.
bool ShownInModal(TWindow* button) {
    for (TWindow* w = button; w; w = w->GetParent()) {
        if (!(w->GetFlags() & TWindow::kVisible)) return false;
        if (w->GetFlags() & TWindow::kModal) return true;
    }
    return false;
}

}  // namespace

bool FindDefault::Process(TWindow* window) {
    if (!IsButton(window)) {
        window->ForEachChild(this, false);
        // ForEachChild does not report an early stop, so the fields are tested again to end the
        // outer walks too.
        return !(mDefault && mCancel);
    }
    // IsButton has just returned true, so sButtonAccess is not null. Until both kinds are found, a
    // later match replaces an earlier one.
    if (sButtonAccess->IsDefaultButton(window) && ShownInModal(window)) mDefault = window;
    if (sButtonAccess->IsCancelButton(window) && ShownInModal(window)) mCancel = window;
    if (mDefault && mCancel) return false;
    window->ForEachChild(this, false);
    return !(mDefault && mCancel);
}
