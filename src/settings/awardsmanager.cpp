// The award list, the medal-name configuration and earning awards.
#include "settings/awardsmanager.h"

#include <cmath>

#include "binding/zrlua.h"
#include "engine/platform.h"
#include "foundation/debug.h"
#include "lua/luacompat.h"
#include "online/qmhiscores.h"
#include "settings/settings.h"
#include "util/zrlog.h"

// Turns the script's award list into medals and a score. InitializeAwardInfo fills m_Defs, which
// EarnAward later walks to add up the points. Which awards are held is not stored here: HasAward
// asks the hiscore service each time. The list must therefore be loaded before an award is earned,
// or the score sent is 0.
tAwardsManager gAwardsManager;

namespace {

char const* const kUnusedMedalData = "unused_soec_storage";

int32_t TruncatedPoints(lua_State* L, int index) {
    double points = std::trunc(lua_tonumber(L, index));
    // NaN alone differs from itself and gives 0. The limits are applied before the cast, which is
    // undefined out of range; 12.9 gives 12 and -3.7 gives -3.
    if (!(points == points)) return 0;
    if (points >= 2147483647.0) return 2147483647;
    if (points <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(points);
}

}  // namespace

void tAwardsManager::InitializeAwardInfo(zrLua& L) { InitializeAwardInfo(L.state()); }

void tAwardsManager::InitializeAwardInfo(lua_State* L) {
    m_Defs.clear();
    if (!L) return;
    lua_getglobal(L, "awardlist");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        // The first entry that is not a table ends the list, so nothing after a gap is read.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        lua_rawgeti(L, -1, 1);
        char const* name = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
        // The str is made before the pop, because Lua guarantees the pointer just while its value
        // is on the stack.
        str awardName = name ? str(name) : str();
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        int32_t points = TruncatedPoints(L, -1);
        // Drops the points and the entry, leaving "awardlist" on top for the next round.
        lua_pop(L, 2);
        AddAwardDef(awardName, points);
    }
    lua_pop(L, 1);
    for (size_t j = 0; j < m_Defs.size(); ++j) {
        TPlatform::SetConfig(str::getFormatted("%s%d", TPlatform::kQMGameMedalName, static_cast<int>(j + 1)),
                             m_Defs[j].name);
    }
}

void tAwardsManager::AddAwardDef(str name, int points) { m_Defs.push_back(tAwardDef{name, points}); }

tAwardDef const* tAwardsManager::GetAwardDef(int i) const {
    if (i < 0) i = 0;
    if (static_cast<size_t>(i) >= m_Defs.size()) return nullptr;
    // The pointer is into the vector, so adding or reloading awards can invalidate it.
    return &m_Defs[i];
}

bool tAwardsManager::HasAward(str name) const {
    TQmHiscores* hiscores = GetHiscores();
    if (!hiscores) return false;
    int count = hiscores->GetNumMedalsEarned();
    for (int i = 0; i < count; ++i) {
        str medal;
        if (hiscores->GetEarnedMedalInfo(i, &medal, nullptr, nullptr, nullptr) && medal == name) return true;
    }
    return false;
}

void tAwardsManager::EarnAward(str name) {
    LOGIT("tAwardsManager::EarnAward(%s)\n", name.c_str());
    TQmHiscores* hiscores = GetHiscores();
    if (!hiscores) {
        WriteDbg("EarnAward(%s): no settings, the award is not kept\n", name.c_str());
        return;
    }
    // The medal is kept before the sum so that HasAward can find it. The total is rebuilt from the
    // list: with 100 already held, earning 50 sends 150, and earning it again adds nothing.
    hiscores->KeepMedal(name.c_str(), TQmHiscores::kMedalPerGame, kUnusedMedalData);
    int total = 0;
    for (tAwardDef const& def : m_Defs) {
        if (HasAward(def.name)) total += def.points;
    }
    hiscores->KeepScore(total, true, nullptr);
    LOGIT("TSettings::LogHighScore()\n");
}
