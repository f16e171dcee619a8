// tDiary: a script-made list of diary entries of three texts each, kept in insertion order and
// keyed by the first text. Scripts show it; the program itself never reads it back.
#pragma once

#include <vector>

#include "binding/baseobj.h"
#include "foundation/str.h"

struct lua_State;

struct tDiaryEntry {
    str first;
    str second;
    str third;
};

class tDiary : public baseObj {
public:
    static tClassInfo civ;
    static baseObj* Factory();
    static void LuaAdd(zrLua& L);

    tDiary();
    ~tDiary() override;

    // Replaces the entry with the same first text in place, or appends.
    void AddDiaryEntry(tDiaryEntry const& entry);
    // Removes every entry whose second text equals text.
    void RemoveDiaryEntry(char const* text);
    // The index of the first entry whose first text equals name, -1 when none.
    int GetEntryByName(str name) const;

    // The script method "AddDiaryEntry": the last three values of the call.
    int lf_AddDiaryEntry(lua_State* L);

    std::vector<tDiaryEntry> const& GetEntries() const { return m_Entries; }

private:
    std::vector<tDiaryEntry> m_Entries;
};
