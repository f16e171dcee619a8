// tDiary: its entries, its class record and its script methods.
#include "world/tdiary.h"

#include <algorithm>

#include "binding/zrluabind.h"
#include "lua/luacompat.h"

tClassInfo tDiary::civ = {"tDiary", &tDiary::Factory, &tDiary::LuaAdd, nullptr};

namespace {
tClassInfoAutoReg gDiaryReg(&tDiary::civ);

// A string or number as text; anything else, or a slot before the first value, is empty.
str TextAt(lua_State* L, int index) {
    if (index < 1) return str();
    char const* text = lua_tostring(L, index);
    return text ? str(text) : str();
}
}  // namespace

tDiary::tDiary() { m_classInfo = &civ; }

tDiary::~tDiary() = default;

baseObj* tDiary::Factory() { return new tDiary(); }

void tDiary::LuaAdd(zrLua& L) {
    L.setmethod(&tDiary::lf_AddDiaryEntry, "AddDiaryEntry", 0);
    L.setmethod(&tDiary::RemoveDiaryEntry, "RemoveDiaryEntry", 0);
}

void tDiary::AddDiaryEntry(tDiaryEntry const& entry) {
    int index = GetEntryByName(entry.first);
    if (index < 0) m_Entries.push_back(entry);
    else m_Entries[static_cast<size_t>(index)] = entry;
}

void tDiary::RemoveDiaryEntry(char const* text) {
    str wanted(text);
    std::erase_if(m_Entries, [&wanted](tDiaryEntry const& entry) { return entry.second == wanted; });
}

int tDiary::GetEntryByName(str name) const {
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].first == name) return static_cast<int>(i);
    return -1;
}

int tDiary::lf_AddDiaryEntry(lua_State* L) {
    int top = lua_gettop(L);
    // lua_tostring turns a number into text in its slot; that is harmless here since the
    // slots are read once and nothing else reads them afterwards.
    AddDiaryEntry(tDiaryEntry{TextAt(L, top - 2), TextAt(L, top - 1), TextAt(L, top)});
    return 0;
}
