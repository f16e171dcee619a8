// baseObj and the script-class registry.
#include "binding/baseobj.h"

#include "util/zrlog.h"

// Ties C++ objects to Lua tables and lets scripts create them by class name. Class records gather
// in one registry during static initialisation, and AddAllClassInfoToLua later turns them into
// class tables and publishes Factory. A Factory call looks up the record, makes the object, gives
// it a table and returns that table to the script.
tClassInfo baseObj::civ = {"baseObj", &baseObj::Factory, &baseObj::LuaAdd, nullptr};

std::vector<tClassInfo*>& tClassInfo::ClassInfoReg() {
    static std::vector<tClassInfo*> registry;
    return registry;
}

void tClassInfo::RegisterClassInfo(tClassInfo* info) { ClassInfoReg().push_back(info); }

tClassInfo* tClassInfo::GetClassInfoByName(char const* name) {
    if (!name || !*name) return nullptr;
    for (tClassInfo* info : ClassInfoReg())
        if (StringMatch(info->name, name)) return info;
    return nullptr;
}

void tClassInfo::AddAllClassInfoToLua(zrLua& L) {
    for (tClassInfo* info : ClassInfoReg()) {
        L.createvtable(info->name, info->parent ? info->parent->name : nullptr);
        if (info->LuaAdd) info->LuaAdd(L);
        // createvtable leaves the class table on the stack for LuaAdd to fill; popping it keeps
        // the stack level from class to class.
        lua_pop(L.state(), 1);
    }
    lua_pushcfunction(L.state(), &lf_Factory);
    L.setglobal("Factory");
}

tClassInfoAutoReg::tClassInfoAutoReg(tClassInfo* info) {
    // Only the address of baseObj's record is taken, so the order of static initialisers does not
    // matter.
    info->parent = &baseObj::civ;
    tClassInfo::RegisterClassInfo(info);
}

namespace {
// baseObj's own record. Its place in the list does not matter: a class registered before its
// parent creates the parent's empty tables, which the parent's registration fills later.
struct tBaseObjAutoReg {
    tBaseObjAutoReg() { tClassInfo::RegisterClassInfo(&baseObj::civ); }
} gBaseObjAutoReg;
}  // namespace

baseObj::baseObj() : m_classInfo(&civ) {}

baseObj::~baseObj() { DumpLuaObj(); }

baseObj* baseObj::Factory() { return new baseObj(); }

void baseObj::CreateLuaObj(zrLua& L) {
    ZRASSERT(GetLuaObj() == NULL);
    L.newcobject(m_classInfo->name, static_cast<baseObj*>(this));
    AssignLuaObj(new zrLuaTable(L.state(), m_classInfo->name));
}

void baseObj::AssignLuaObj(zrLuaTable* table) {
    // Without this test, assigning the current handle again would delete it and then store the
    // dangling pointer.
    if (table == m_luaObj) return;
    DumpLuaObj();
    m_luaObj = table;
}

void baseObj::DumpLuaObj() {
    if (!m_luaObj) return;
    m_luaObj->zapfield("this");
    delete m_luaObj;
    m_luaObj = nullptr;
}

void baseObj::PushLuaObj(zrLua& L) const {
    if (m_luaObj) m_luaObj->PushSelfOnto(L);
    else lua_pushnil(L.state());
}

int lf_Factory(lua_State* state) {
    zrLua L(state);
    if (!lua_isstring(state, -1)) {
        LOGFAIL("lf_Factory called without string\n");
        L.stackdump("lf_Factory");
        return 0;
    }
    char const* name = lua_tostring(state, -1);
    tClassInfo* info = tClassInfo::GetClassInfoByName(name);
    if (!info || !info->Factory) {
        LOGFAIL("lf_Factory called with bad string[%s]\n", name);
        L.stackdump("lf_Factory");
        return 0;
    }
    baseObj* object = info->Factory();
    // Must precede the push: an object without a table would reach the script as nil.
    object->CreateLuaObj(L);
    object->PushLuaObj(L);
    return 1;
}
