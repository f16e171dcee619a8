// TWindowScript: the one Lua state of the window system. Dialog and screen descriptions written
// in Lua become windows through the globals this script exports; the built-in dialog framework
// (ScreenInit.lua) is run into the state when the script is made. Dialog code runs as the
// script's coroutine and waits for window messages inside HandleGetMessage; messages and
// commands that arrive while nothing waits are queued in Lua tables, and calls made into the
// script while it waits are injected into the waiting code.
#pragma once

#include <map>
#include <vector>

#include "lua/script.h"
#include "windows/windowscriptlink.h"

class TFlashHost;
class TLuaTable;
class TModalWindow;
class TWindow;

class TWindowScript : public TScript, public TWindowScriptLink {
public:
    // Wait states: only kWaiting is ever tested.
    enum EWaitState { kResumeFailed = 0, kIdle = 1, kWaiting = 3 };

    // Null opens a new state owned by the script.
    explicit TWindowScript(lua_State* L = nullptr);
    ~TWindowScript() override;

    // The window manager's calls.
    void AddWindowType(str const& name, intptr_t classId) override;
    bool EnableStringTable(bool enable) override;
    void PushWindow(TWindow* parent) override;
    void PopWindow() override;
    void NewModalWindow(TWindow* top) override;
    bool OnMessage(TMessage* message, TLuaFunction* command) override;
    void Resume() override;
    void DoLuaString(str const& code) override;
    lua_State* GetLuaState() override { return GetState(); }
    TTask* GetTask() override { return this; }

    using TScript::Resume;
    bool InjectFunction() override;

    // Adopts the window into the current parent and initialises it from the description table
    // on top of the state's stack; the window becomes the current parent.
    bool InitWindow(TWindow* window);
    // Stops and deletes a movie that plays.
    void CloseRequested() override;

    TWindow* GetCurrentParent() const { return mParents.empty() ? nullptr : mParents.back(); }
    size_t GetParentDepth() const { return mParents.size(); }
    intptr_t GetWindowType(str const& name) const;
    int GetWaitState() const { return mWaitState; }
    bool IsStringTableEnabled() const { return mStringTable; }

    // The text helpers behind TagHotKey and StripKeyFromLabel.
    static str TagHotKey(str key, str label, str unused);
    static str StripKeyFromLabel(str label, str* key);

private:
    void RegisterGlobals();
    void RegisterWindowTypes();
    bool InitWindowFromTable(TWindow* window, TLuaTable* table);
    int ResumeWaiting(int values);
    void PushMessageValue(TMessage* message);
    void QueueInLua(char const* slot, char const* code);
    void ReleaseMessage(TMessage* message);
    void CallNow(TLuaFunction* command);
    void ForgetWindowsIn(TWindow* window);

    // Searches: in the top modal, in the top modal and then its ancestors, in the current parent.
    TWindow* FindInTopModal(str const& name) const;
    TWindow* FindInModalChain(str const& name) const;
    TWindow* FindInParent(str const& name) const;

    // The exported globals.
    void PostChildCreate(TLuaTable* table, str typeName);
    str GetLabel(str name);
    void RegisterHotkey(str key, str button);
    void SetLabel(str name, str text);
    str TagHotKeyGlobal(str key, str label, str unused);
    void SetBitmap(str name, str image, float scale);
    void SetPosition(str name, int x, int y);
    int SetCommand(lua_State* L);
    int StripKeyFromLabelGlobal(lua_State* L);
    void SetWindowName(str name);
    void FillRect(TLuaTable* rect, TLuaTable* colour);
    void SelectLayer(int layer);
    bool EnableWindow(str name, bool on);
    bool GetButtonToggleState(str name);
    void SetButtonToggleState(str name, bool on);
    void PopWindowGlobal();
    void SetFocus(str name);
    void UpdateWindow();
    str PushModal(str name);
    void ClearModalChildren();
    int GetWindowDepth();
    // The number of windows in the modal window of that name or id; 0 when there is none.
    int CountModalChildren(str nameOrId);
    void DoPopModal(str nameOrId);
    int HandleGetMessage(lua_State* L);
    int CreateCustomWindow(lua_State* L);
    TMessage* CreateCloseMessage();
    int PostWindowMessage(lua_State* L);
    int PostWindowMessageToParent(lua_State* L);
    str LookupString(str label, str p1, str p2, str p3, str p4, str p5);
    bool StartMovie(str file, bool translate, bool allowInput);
    bool IsMoviePlaying();
    void StopMovie();
    bool ImageLoaded(str name);
    void DestroyWindow(str name);
    void FitToChildren();
    int PostLuaMessage(lua_State* L, bool toParent);

    std::vector<TWindow*> mParents;
    std::map<str, intptr_t> mWindowTypes;
    int mWaitState = kIdle;
    bool mStringTable = false;
    TFlashHost* mMovie = nullptr;
};

// The built-in dialog framework's source text.
extern char const* const gScreenInit;
extern size_t const gScreenInitLength;
