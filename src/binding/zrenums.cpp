// The game's enum tables and their Lua globals.
#include "binding/zrenums.h"

#include <iterator>

#include "binding/zrluaobj.h"

// Publishes the game's enumerations to scripts, each as a global Lua table from name to value, and
// turns DIR and BAG values back into names. Enumerations with a pair table are walked by AddMapped
// up to the null name that ends it. The others are plain name lists, for which AddDense uses the
// position as the value. AddEnumsToLua adds a whole set in one call, together with the alignment
// constants.
zrEnumPair const AFLAG_map[] = {
    {"AFLAG_FIXED_HALO", AFLAG_FIXED_HALO},
    {"AFLAG_SPECIAL_ANIM", AFLAG_SPECIAL_ANIM},
    {"AFLAG_TALKING", AFLAG_TALKING},
    {"AFLAG_SCALE_BY_Y", AFLAG_SCALE_BY_Y},
    {"AFLAG_HALO_FOR_USE_ONLY", AFLAG_HALO_FOR_USE_ONLY},
    {"AFLAG_IGNORE_GROUND_MESH", AFLAG_IGNORE_GROUND_MESH},
    {"AFLAG_NO_VOX", AFLAG_NO_VOX},
    {"AFLAG_X_FLIPPABLE", AFLAG_X_FLIPPABLE},
    {"AFLAG_FIXED_SCREEN", AFLAG_FIXED_SCREEN},
    {"AFLAG_NEW_PARTY", AFLAG_NEW_PARTY},
    {"AFLAG_NO_GROUND_CLICKS", AFLAG_NO_GROUND_CLICKS},
    {"AFLAG_TEXT_ON_ACTOR", AFLAG_TEXT_ON_ACTOR},
    {"AFLAG_NON_SPEECH", AFLAG_NON_SPEECH},
    {"AFLAG_HALO_NO_SCALE", AFLAG_HALO_NO_SCALE},
    {"AFLAG_ALWAYS_ACCEPT_CLICKS", AFLAG_ALWAYS_ACCEPT_CLICKS},
    {nullptr, 0},
};

// Read in both directions: AddBAGToLua goes from name to value, BAG_NAME from value to name. Both
// stop at the null name, so that row must stay last.
zrEnumPair const BAG_map[] = {{"BAG_INV", BAG_INV}, {"BAG_NONE", BAG_NONE}, {nullptr, 0}};

zrEnumPair const BUBBLE_map[] = {
    {"BUBBLE_NONE", BUBBLE_NONE},           {"BUBBLE_SHOW", BUBBLE_SHOW},
    {"BUBBLE_AUTOFLIP", BUBBLE_AUTOFLIP},   {"BUBBLE_FORCEFLIP", BUBBLE_FORCEFLIP},
    {"BUBBLE_FORCEVFLIP", BUBBLE_FORCEVFLIP}, {"BUBBLE_AUTOVFLIP", BUBBLE_AUTOVFLIP},
    {nullptr, 0},
};

zrEnumPair const CLAMP_map[] = {{"CLAMP_NONE", CLAMP_NONE}, {"CLAMP_SCREEN", CLAMP_SCREEN}, {nullptr, 0}};

zrEnumPair const DEPTH_map[] = {
    {"DEPTH_FRONTMOST", DEPTH_FRONTMOST}, {"DEPTH_BACKMOST", DEPTH_BACKMOST}, {"DEPTH_BY_Y", DEPTH_BY_Y},
    {"DEPTH_BY_POLY", DEPTH_BY_POLY},     {"DEPTH_FIXED", DEPTH_FIXED},       {"DEPTH_OVER_HUD", DEPTH_OVER_HUD},
    {nullptr, 0},
};

// In this and the following lists the position is the value scripts see: TOP is 0, CENTER 1,
// BOTTOM 2. Inserting or moving a name renumbers those after it, so the order must change together
// with the C++ enum.
char const* const ANCHOR_names[3] = {"TOP", "CENTER", "BOTTOM"};
char const* const HALIGN_names[3] = {"LEFT", "CENTER", "RIGHT"};
char const* const BLENDMODE_names[5] = {"BLENDMODE_NORMAL", "BLENDMODE_OPAQUE", "BLENDMODE_ADD",
                                        "BLENDMODE_SUBTRACT", "BLENDMODE_MULTIPLY"};
char const* const ZRKEY_names[6] = {"NONE", "ESCAPE", "ARROW_UP", "ARROW_DOWN", "ARROW_LEFT", "ARROW_RIGHT"};
// Runs clockwise from N at 1 to NW at 8, with NONE at 0. DIR_NAME indexes the same list.
char const* const DIR_names[9] = {"NONE", "N", "NE", "E", "SE", "S", "SW", "W", "NW"};
char const* const MODE_names[5] = {"NONE", "CUTSCENE", "FOLLOWCLICKS", "STATIC", "DIALOG"};
char const* const MOTION_names[3] = {"STAND", "WALK", "SPECIAL"};
char const* const RESPONSE_names[4] = {"WALKTO", "IGNORE", "INV_HANDLED", "INV_UNHANDLED"};
// The written size guards one way only: an extra name does not compile, but a missing one leaves a
// null pointer at the end, which AddDense would pass on as a name.
char const* const RESUME_names[22] = {
    "NONE",           "ON_WALKTO",        "ON_DELAY",        "NOW",           "ON_CLICK",
    "ON_MOUSE_NOT_DOWN", "ON_SIGNAL",     "ON_NEWPOLY",      "ON_ABORT",      "ON_ANIM",
    "ON_PARTY",       "ON_FADE",          "ON_CHOICE",       "ON_VOXDONE",    "ON_VOXQUITEDONE",
    "ON_BGVOXDONE",   "ON_BGVOXQUITEDONE", "ON_OTHER_WALKTO", "ON_OTHER_ANIM", "ON_MUSICDONE",
    "ON_MUSICQUITEDONE", "ON_BGABORT",
};
char const* const STARTMODE_names[5] = {"NONE", "NEW", "LOAD", "RESUME", "ACTIVITY"};

namespace {
// Sets the global to a new, empty table and returns a handle on it.
zrLuaTable* NewEnumGlobal(zrLua& L, char const* name) {
    lua_newtable(L.state());
    // Pushed a second time because setglobal takes one copy and the handle is made from the other.
    lua_pushvalue(L.state(), -1);
    L.setglobal(name);
    return new zrLuaTable(L.state(), name);
}

void AddMapped(zrLua& L, char const* name, zrEnumPair const* map) {
    zrLuaTable* table = NewEnumGlobal(L, name);
    for (; map->name; ++map) table->setenumvalue(map->name, map->value);
    // Frees only the handle, which NewEnumGlobal hands over to its caller; the Lua table lives on
    // through its global.
    delete table;
}

// N is deduced from the array itself, so the loop follows the list's length without an end marker.
// A plain pointer would not compile here.
template <size_t N>
void AddDense(zrLua& L, char const* name, char const* const (&names)[N]) {
    zrLuaTable* table = NewEnumGlobal(L, name);
    for (size_t i = 0; i < N; ++i) table->setenumvalue(names[i], static_cast<int>(i));
    delete table;
}
}  // namespace

void AddAFLAGToLua(zrLua& L) { AddMapped(L, "AFLAG", AFLAG_map); }
void AddBAGToLua(zrLua& L) { AddMapped(L, "BAG", BAG_map); }
void AddBUBBLEToLua(zrLua& L) { AddMapped(L, "BUBBLE", BUBBLE_map); }
void AddCLAMPToLua(zrLua& L) { AddMapped(L, "CLAMP", CLAMP_map); }
void AddDEPTHToLua(zrLua& L) { AddMapped(L, "DEPTH", DEPTH_map); }
void AddANCHORToLua(zrLua& L) { AddDense(L, "ANCHOR", ANCHOR_names); }
void AddHALIGNToLua(zrLua& L) { AddDense(L, "HALIGN", HALIGN_names); }
void AddBLENDMODEToLua(zrLua& L) { AddDense(L, "BLENDMODE", BLENDMODE_names); }
void AddZRKEYToLua(zrLua& L) { AddDense(L, "ZRKEY", ZRKEY_names); }
void AddDIRToLua(zrLua& L) { AddDense(L, "DIR", DIR_names); }
void AddMODEToLua(zrLua& L) { AddDense(L, "MODE", MODE_names); }
void AddMOTIONToLua(zrLua& L) { AddDense(L, "MOTION", MOTION_names); }
void AddRESPONSEToLua(zrLua& L) { AddDense(L, "RESPONSE", RESPONSE_names); }
void AddRESUMEToLua(zrLua& L) { AddDense(L, "RESUME", RESUME_names); }
void AddSTARTMODEToLua(zrLua& L) { AddDense(L, "STARTMODE", STARTMODE_names); }

// STARTMODE is not part of this set; its table exists only after a separate call of
// AddSTARTMODEToLua.
void AddEnumsToLua(zrLua& L) {
    AddRESUMEToLua(L);
    AddDIRToLua(L);
    AddDEPTHToLua(L);
    AddMODEToLua(L);
    AddMOTIONToLua(L);
    AddAFLAGToLua(L);
    AddBAGToLua(L);
    AddRESPONSEToLua(L);
    AddZRKEYToLua(L);
    AddCLAMPToLua(L);
    AddANCHORToLua(L);
    AddHALIGNToLua(L);
    AddBLENDMODEToLua(L);
    AddBUBBLEToLua(L);
    // The horizontal values equal the positions in HALIGN, but the vertical ones are 0, 4 and 8,
    // unlike ANCHOR's 0, 1 and 2. One of each can be added without a clash: right and bottom give
    // 2 + 8 = 10.
    L.setglobalnumber("kHAlignLeft", 0);
    L.setglobalnumber("kHAlignRight", 2);
    L.setglobalnumber("kHAlignCenter", 1);
    L.setglobalnumber("kVAlignTop", 0);
    L.setglobalnumber("kVAlignBottom", 8);
    L.setglobalnumber("kVAlignCenter", 4);
}

// Never returns null: a negative value, or one from 9 up, gives "BADDIR" instead of reading
// outside the list.
char const* DIR_NAME(DIR dir) {
    int value = static_cast<int>(dir);
    if (value < 0 || value >= static_cast<int>(std::size(DIR_names))) return "BADDIR";
    return DIR_names[value];
}

// Searches by value, since the pair table is not indexed by it. Unlike DIR_NAME it returns null
// for an unknown value, so callers must check before using the result as text.
char const* BAG_NAME(BAG bag) {
    for (zrEnumPair const* pair = BAG_map; pair->name; ++pair)
        if (pair->value == bag) return pair->name;
    return nullptr;
}
