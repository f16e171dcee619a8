// The awards manager: the game's medals. The list of awards (name and points) comes from the
// scene-list script's global "awardlist"; earning one keeps it as a medal of the current player
// in the hiscore service and records the points of all awards held as the player's score.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/str.h"

struct lua_State;
class zrLua;

struct tAwardDef {
    str name;
    int32_t points = 0;
};

class tAwardsManager {
public:
    // Reads "awardlist" ({ {name, points}, ... }) from the state and names the configuration's
    // medals after it. Without a list the awards stay empty and the configuration untouched.
    void InitializeAwardInfo(zrLua& L);
    void InitializeAwardInfo(lua_State* L);
    void AddAwardDef(str name, int points);
    // Index 0 or less gives the first; null past the end.
    tAwardDef const* GetAwardDef(int i) const;
    int GetNumAwardDefs() const { return static_cast<int>(m_Defs.size()); }

    bool HasAward(str name) const;
    void EarnAward(str name);

private:
    std::vector<tAwardDef> m_Defs;
};

extern tAwardsManager gAwardsManager;
