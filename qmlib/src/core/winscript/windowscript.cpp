// TWindowScript: construction of the state, the window types, message hand-off and the wait.
#include "winscript/windowscript.h"

#include "widgets/button.h"
#include "foundation/debug.h"
#include "online/flashhost.h"
#include "lua/luabind.h"
#include "lua/luaobject.h"
#include "lua/message.h"
#include "windows/modalwindow.h"
#include "widgets/widgetaccess.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"

namespace {

// Carries the traffic between the window manager and the dialog code in the Lua state. A message
// or command from the manager enters through OnMessage, which queues it, resumes the waiting
// coroutine with it or drops the message, depending on whether a coroutine is active and on the
// mWaitState that HandleGetMessage sets. Window creation runs the other way: a generated Lua
// function tags a table with its typename, mWindowTypes turns that into a class id, and the new
// window is adopted by the back of mParents and pushed there itself.
TWindowManager* Manager() { return TWindowManager::GetInstance(); }

}  // namespace

// The globals are registered before gScreenInit runs, so the framework can already call them while
// it loads. A failed run is only logged; the object is still constructed.
TWindowScript::TWindowScript(lua_State* L) : TScript(L) {
    RegisterGlobals();
    RegisterWindowTypes();
    InstallMessageMetatable(GetState());
    if (lua_dobuffer(GetState(), gScreenInit, gScreenInitLength, "gScreenInit") != 0)
        WriteDbg("TWindowScript: the dialog framework did not run");
}

TWindowScript::~TWindowScript() {
    StopMovie();
    // Finalises every message userdata nothing refers to any more.
    lua_setgcthreshold(GetState(), 0);
    mWindowTypes.clear();
    mParents.clear();
}

void TWindowScript::RegisterWindowTypes() {
    TWidgetAccess* widgets = TWidgetAccess::Get();
    AddWindowType("Slider", widgets->SliderClassId());
    AddWindowType("Bitmap", widgets->ImageClassId());
    AddWindowType("Button", TButton::ClassId());
    AddWindowType("Text", widgets->TextClassId());
    AddWindowType("TextEdit", widgets->TextEditClassId());
    AddWindowType("Window", TWindow::ClassId());
}

// --- the window manager's calls ---

void TWindowScript::AddWindowType(str const& name, intptr_t classId) {
    // For the name Text this defines a Lua function Text(table) that sets typename to 'Text' and
    // returns a closure; DoWindow runs only when that closure is called. The name is pasted in as
    // it stands, so it must be a valid Lua identifier.
    str code = str::getFormatted(
        "function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n\treturn function() DoWindow( table ) "
        "end end;",
        name.c_str(), name.c_str(), name.c_str());
    TScript::DoLuaString(code);
    mWindowTypes[name] = classId;
}

intptr_t TWindowScript::GetWindowType(str const& name) const {
    auto it = mWindowTypes.find(name);
    return it == mWindowTypes.end() ? 0 : it->second;
}

bool TWindowScript::EnableStringTable(bool enable) {
    bool previous = mStringTable;
    mStringTable = enable;
    return previous;
}

void TWindowScript::PushWindow(TWindow* parent) { mParents.push_back(parent); }

void TWindowScript::PopWindow() {
    // The last entry stays, so surplus pops leave the base window as the current parent.
    if (mParents.size() > 1) mParents.pop_back();
}

void TWindowScript::NewModalWindow(TWindow* top) {
    mParents.clear();
    // A null top is stored too: the depth is then 1 while GetCurrentParent returns null.
    mParents.push_back(top);
}

void TWindowScript::Resume() {
    if (CoroutineActive()) TScript::Resume(0);
}

void TWindowScript::DoLuaString(str const& code) { TScript::DoLuaString(code); }

void TWindowScript::CloseRequested() { StopMovie(); }

// --- messages ---

void TWindowScript::PushMessageValue(TMessage* message) {
    lua_State* L = GetState();
    if (message->IsKindOf(TLuaMessageWrapper::ClassId())) {
        // The wrapped message already lives in Lua, so its own value is pushed and the wrapper is
        // done with. Callers must not use the message afterwards.
        static_cast<TLuaMessageWrapper*>(message)->PushLuaValue(L);
        delete message;
    } else {
        LPCD::Push(L, message);
    }
}

// Stores the value on top in the global slot and runs the code that queues it.
void TWindowScript::QueueInLua(char const* slot, char const* code) {
    lua_setglobal(GetState(), slot);
    TScript::DoLuaString(code);
}

void TWindowScript::ReleaseMessage(TMessage* message) { delete message; }

void TWindowScript::CallNow(TLuaFunction* command) {
    lua_State* L = GetState();
    command->Push();
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // The error handler has to lie beneath the function. With three values on the stack the
    // function lands at 4; _ALERT is pushed at 5 and moved to 4, which shifts the function to 5.
    // Cutting back to 3 then clears whatever is left, on success or failure.
    int handler = lua_gettop(L);
    lua_getglobal(L, "_ALERT");
    lua_insert(L, handler);
    qmLuaPCall(L, 0, 0, handler);
    lua_settop(L, handler - 1);
}

bool TWindowScript::OnMessage(TMessage* message, TLuaFunction* command) {
    lua_State* L = GetState();
    if (!CoroutineActive()) {
        if (message) {
            PushMessageValue(message);
            QueueInLua("gMessageToQueue", "table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;");
        }
        if (command) {
            command->Push();
            QueueInLua("gMessageCommand", "table.insert(gCommandQueue,gMessageCommand); gMessageCommand=nil;");
        }
        return true;
    }
    if (mWaitState == kWaiting) {
        if (message) {
            PushMessageValue(message);
        } else {
            // The waiting code gets a message as its first value even when only a command arrived;
            // the command is then the second.
            LPCD::Push(L, CreateNamedMessage(TMessage::kCommandOnly, str()));
        }
        int values = 1;
        if (command) {
            command->Push();
            values = 2;
        }
        if (ResumeWaiting(values) != 0) mWaitState = kResumeFailed;
        return true;
    }
    // Suspended in a plain yield: the code is not waiting for messages.
    ReleaseMessage(message);
    // The command still runs at once. The false result does not hand the message back: it is
    // already deleted.
    if (command) CallNow(command);
    return false;
}

// Code that ends or fails while it runs leaves nothing for the task to resume.
int TWindowScript::ResumeWaiting(int values) {
    int status = TScript::Resume(values);
    if (!CoroutineActive()) Pause();
    return status;
}

bool TWindowScript::InjectFunction() {
    lua_State* L = GetState();
    // The caller has left the function on top. The nil goes beneath it, so the function arrives as
    // the second value, where OnMessage puts a command.
    lua_pushnil(L);
    lua_insert(L, -2);
    // The waiting code has taken the function once it was resumed with it, whether or not it
    // then failed; answering false would make the caller run the function a second time.
    if (ResumeWaiting(2) != 0) mWaitState = kResumeFailed;
    return true;
}

int TWindowScript::HandleGetMessage(lua_State* L) {
    bool onMainThread = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    if (onMainThread) return luaL_error(L, "attempt to yield across metamethod/C-call boundary");
    if (lua_gettop(L) == 1) {
        // A negative, non-numeric or not-a-number argument becomes a delay of 0, and a fraction is
        // cut off. Any argument count other than one pauses instead.
        lua_Number ms = lua_tonumber(L, 1);
        SetDelay(ms > 0 ? unsigned(ms) : 0u, true, true, false);
    } else {
        Pause();
    }
    // Set before the yield, because OnMessage hands values over only in this state. Those values
    // become the results of this call in Lua.
    mWaitState = kWaiting;
    lua_settop(L, 0);
    lua_getglobal(L, "gYieldResult");
    return lua_yield(L, 1);
}

// --- window creation ---

int TWindowScript::CreateCustomWindow(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    // The handle takes its value off the stack, so it is given a copy and the argument stays in
    // place.
    lua_pushvalue(L, 1);
    TLuaTable* table = new TLuaTable(L);
    str typeName = TWindowStyle(table).GetString("typename", "");
    auto it = mWindowTypes.find(typeName);
    // An unknown type is entered with id 0, which makes the creation below answer false.
    if (it == mWindowTypes.end()) it = mWindowTypes.emplace(typeName, 0).first;
    bool created = false;
    if (it->second != 0) {
        if (TWindow* window = TWindow::CreateFromId(it->second)) created = InitWindowFromTable(window, table);
    }
    delete table;
    lua_pushboolean(L, created);
    return 1;
}

bool TWindowScript::InitWindow(TWindow* window) {
    TLuaTable table(GetState());
    return InitWindowFromTable(window, &table);
}

bool TWindowScript::InitWindowFromTable(TWindow* window, TLuaTable* table) {
    TWindow* parent = GetCurrentParent();
    if (!parent) {
        WriteDbg("TWindowScript: no parent window to create a %s in", window->GetTypeName());
        delete window;
        return false;
    }
    // From here on the parent holds the window. When adoption is refused, or there was no parent,
    // the window is deleted, so callers must not use the pointer after a false result.
    if (!parent->AdoptChild(window, true)) {
        delete window;
        return false;
    }
    TWindowStyle style(table);
    window->Init(style);
    // Windows created next go inside this one until PopWindow takes it off again.
    mParents.push_back(window);
    SetGlobalNumber("gDialogWidth", window->GetWindowWidth());
    SetGlobalNumber("gDialogHeight", window->GetWindowHeight());
    return true;
}

// --- posting from Lua ---

int TWindowScript::PostLuaMessage(lua_State* L, bool toParent) {
    TMessage* carried = LPCD::Get(LPCD::TypeWrapper<TMessage*>(), L, 1);
    if (!carried) {
        WriteDbg("PostMessage: the argument is not a message");
        return 0;
    }
    lua_pushvalue(L, 1);
    TLuaMessageWrapper* wrapper = new TLuaMessageWrapper(L);
    // Type, name and target are copied out so that C++ code can read them from the wrapper itself.
    wrapper->mType = carried->mType;
    wrapper->mName = carried->mName;
    wrapper->mTarget = carried->mTarget;
    TWindowManager* manager = Manager();
    if (toParent) {
        TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
        wrapper->mTarget = top ? top->GetParent() : nullptr;
    }
    if (manager) {
        manager->PostWindowMessage(wrapper);
    } else {
        delete wrapper;
    }
    return 0;
}

int TWindowScript::PostWindowMessage(lua_State* L) { return PostLuaMessage(L, false); }
int TWindowScript::PostWindowMessageToParent(lua_State* L) { return PostLuaMessage(L, true); }

TMessage* TWindowScript::CreateCloseMessage() {
    TWindow* parent = GetCurrentParent();
    return CreateNamedMessage(TMessage::kCloseWindow, parent ? parent->GetIdString() : str());
}

// --- movies ---

bool TWindowScript::StartMovie(str file, bool translate, bool allowInput) {
    // An empty name leaves a running movie alone; any other name stops it first, even if the new
    // one then fails to start.
    if (file.empty()) return false;
    StopMovie();
    mMovie = new TFlashHost(file.c_str());
    if (mMovie->Start(false, translate, allowInput)) return true;
    delete mMovie;
    mMovie = nullptr;
    return false;
}

bool TWindowScript::IsMoviePlaying() { return mMovie && mMovie->IsPlaying(); }

void TWindowScript::StopMovie() {
    if (!mMovie) return;
    mMovie->Stop();
    delete mMovie;
    mMovie = nullptr;
}
