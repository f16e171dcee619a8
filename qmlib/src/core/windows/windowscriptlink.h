// TWindowScriptLink: the calls the window manager makes into its attached window script (the
// Lua state that builds dialogs and receives the messages no window handled). The window
// script implements it; tests use a recording one.
#pragma once

#include <cstdint>

#include "foundation/str.h"

class TWindow;
class TMessage;
class TLuaFunction;
class TTask;
struct lua_State;

class TWindowScriptLink {
public:
    virtual ~TWindowScriptLink() = default;

    virtual void AddWindowType(str const& name, intptr_t classId) = 0;
    // Returns the previous setting.
    virtual bool EnableStringTable(bool enable) = 0;
    virtual void PushWindow(TWindow* parent) = 0;
    virtual void PopWindow() = 0;
    // The top modal window changed (null: the stack is empty).
    virtual void NewModalWindow(TWindow* top) = 0;
    // Takes the message over; the command stays the caller's.
    virtual bool OnMessage(TMessage* message, TLuaFunction* command) = 0;
    // Resumes the waiting script code with no values.
    virtual void Resume() = 0;
    // Runs Lua source text in the script's state.
    virtual void DoLuaString(str const& code) = 0;
    // The state the script's globals live in; null when it has none.
    virtual lua_State* GetLuaState() = 0;
    // The task that resumes the script's coroutine; the platform task list adopts it.
    virtual TTask* GetTask() = 0;
    // The user asked to close the game (close box, quit request); the event poll tells the
    // script before it hands out the close event.
    virtual void CloseRequested() {}
};
