// The window system's message functions on TMessage and TLuaMessageWrapper.
#include "windows/windowmessage.h"

#include "lua/message.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

TMessage* NewWindowMessage(int type, str const& name) { return CreateNamedMessage(type, name); }
int GetMessageType(TMessage const* message) { return message->mType; }
str GetMessageName(TMessage const* message) { return message->mName; }
TWindow* GetMessageTarget(TMessage const* message) { return message->mTarget; }
void SetMessageTarget(TMessage* message, TWindow* target) { message->mTarget = target; }
void DeleteWindowMessage(TMessage* message) { delete message; }

// Ownership does not move: callers go on to delete the message they passed in, not the one
// returned. Null and messages of other kinds come back unchanged, as does a wrapper when there is
// no Lua state to read its value from.
TMessage* UnwrapWindowMessage(TMessage* message) {
    if (!message || !message->IsKindOf(TLuaMessageWrapper::ClassId())) return message;
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    lua_State* L = script ? script->GetLuaState() : nullptr;
    if (!L) return message;
    // The value is pushed, read from the top of the stack and popped again, which leaves the Lua
    // stack balanced.
    static_cast<TLuaMessageWrapper*>(message)->PushLuaValue(L);
    TMessage* carried = LPCD::Get(LPCD::TypeWrapper<TMessage*>(), L, -1);
    lua_pop(L, 1);
    // A wrapper whose value holds no message stands for itself.
    return carried ? carried : message;
}
