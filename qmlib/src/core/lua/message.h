// TMessage: a window message, the unit of communication between widgets, the window manager and
// the Lua dialog scripts (a button press, a close request, a slider change). A message has a kind,
// a name saying what it is about, and the window it is first offered to (null lets the window
// manager choose). TLuaMessageWrapper is a message posted from Lua: it carries the Lua value it
// was posted from, so the script later receives that very value back. It lives with the Lua
// layer because of that wrapper; the windows are its main users.
//
// In Lua a message is a boxed userdata with the registry metatable "qmMessageMetatable", whose
// __index answers "type" and "name" and whose __gc deletes the message (exactly once).
#pragma once

#include "lua/luabind.h"
#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "foundation/str.h"

class TWindow;

class TMessage {
public:
    enum EMessageType {
        kGeneric = 0,
        kCloseWindow = 1,
        kDefaultAction = 2,
        kButtonPress = 3,
        kPressAnyKey = 4,
        kQuitNow = 5,
        kModalClosed = 6,
        kTextEditChanged = 7,
        kCommandOnly = 8,
        kSliderValChanged = 9,
        kSliderMouseUp = 10,
        kSliderPageUp = 11,
        kSliderPageDown = 12,
        kUserMessageBase = 1000
    };

    explicit TMessage(int type = kGeneric, str const& name = str(), TWindow* target = nullptr)
        : mType(type), mName(name), mTarget(target) {}
    virtual char const* GetTypeName() const { return "TMessage"; }
    virtual bool IsKindOf(int id) const { return id == ClassId(); }
    virtual ~TMessage() = default;

    static int ClassId();

    // A window or modal identifier as messages name it: "%8x", eight characters, blank-padded.
    static str IdName(unsigned int id);

    int mType;
    str mName;
    TWindow* mTarget;
};

class TLuaMessageWrapper : public TMessage {
public:
    // Takes the Lua value on top of L's stack (popped); type, name and target are copied in by
    // the poster.
    explicit TLuaMessageWrapper(lua_State* L) : mLuaMessage(L) {}
    ~TLuaMessageWrapper() override = default;
    char const* GetTypeName() const override { return "TLuaMessageWrapper"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TMessage::IsKindOf(id); }

    static int ClassId();

    // Pushes the carried Lua value (onto L, a thread of the same state).
    void PushLuaValue(lua_State* L) const { mLuaMessage.Push(L); }

private:
    TLuaMessage mLuaMessage;
};

// A new message with a null target, owned by the caller.
TMessage* CreateNamedMessage(int type, str name);

// The finaliser of a message userdata: deletes a non-null message.
void DeleteMessage(TMessage* message);
// The __index of a message userdata: "type" as a number, "name" as a string, nil otherwise; no
// result for a userdata that holds no message.
int IndexMessage(lua_State* L);

// Stores the table {__gc, __index} in the registry under "qmMessageMetatable".
void InstallMessageMetatable(lua_State* L);

namespace LPCD {

// A message crosses into Lua as a boxed userdata with the "qmMessageMetatable" metatable; Lua then
// owns it. Back out, nil is null and a message userdata gives its pointer (null for anything else).
void Push(lua_State* L, TMessage* message);
TMessage* Get(TypeWrapper<TMessage*>, lua_State* L, int index);

template <>
struct Type<TMessage*> {
    static TMessage* Get(lua_State* L, int index) { return LPCD::Get(TypeWrapper<TMessage*>(), L, index); }
    static void Push(lua_State* L, TMessage* message) { LPCD::Push(L, message); }
};

}  // namespace LPCD
