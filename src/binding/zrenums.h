// The game's enumerations, shared by native code and scripts: each is a native enum and a Lua
// global table of the same name whose fields give the values (AFLAG.AFLAG_NO_VOX, DIR.N,
// RESUME.ON_CLICK). Bound methods take and return them as integers (zrluabind.h).
#pragma once

#include "binding/zrlua.h"

// Actor flags (bits; 1, 2 and 64 are not used).
enum AFLAG : int {
    AFLAG_NONE = 0,
    AFLAG_FIXED_HALO = 4,
    AFLAG_SPECIAL_ANIM = 8,
    AFLAG_TALKING = 16,
    AFLAG_SCALE_BY_Y = 32,
    AFLAG_HALO_FOR_USE_ONLY = 128,
    AFLAG_IGNORE_GROUND_MESH = 256,
    AFLAG_NO_VOX = 512,
    AFLAG_X_FLIPPABLE = 1024,
    AFLAG_FIXED_SCREEN = 2048,
    AFLAG_NEW_PARTY = 4096,
    AFLAG_NO_GROUND_CLICKS = 8192,
    AFLAG_TEXT_ON_ACTOR = 16384,
    AFLAG_NON_SPEECH = 32768,
    AFLAG_HALO_NO_SCALE = 65536,
    AFLAG_ALWAYS_ACCEPT_CLICKS = 131072,
};

// Inventory bags.
enum BAG : int { BAG_INV = 0, BAG_NONE = -1 };

// Speech bubble (bits).
enum BUBBLE : int {
    BUBBLE_NONE = 0,
    BUBBLE_SHOW = 1,
    BUBBLE_AUTOFLIP = 2,
    BUBBLE_FORCEFLIP = 4,
    BUBBLE_FORCEVFLIP = 8,
    BUBBLE_AUTOVFLIP = 16,
};

enum CLAMP : int { CLAMP_NONE = 0, CLAMP_SCREEN = 1 };

// Drawing depth rules (a non-negative depth is a fixed value).
enum DEPTH : int {
    DEPTH_FRONTMOST = -1,
    DEPTH_BACKMOST = -2,
    DEPTH_BY_Y = -3,
    DEPTH_BY_POLY = -5,
    DEPTH_FIXED = -4,
    DEPTH_OVER_HUD = -6,
};

// The dense enums: the value is the position in the Lua table's list of names. Those whose
// names would clash are scoped (DIR::N, MODE::NONE).
enum class ANCHOR : int { TOP, CENTER, BOTTOM };
enum class HALIGN : int { LEFT, CENTER, RIGHT };
enum BLENDMODE : int {
    BLENDMODE_NORMAL,
    BLENDMODE_OPAQUE,
    BLENDMODE_ADD,
    BLENDMODE_SUBTRACT,
    BLENDMODE_MULTIPLY,
};
// Keys reported to scenes.
enum class ZRKEY : int { NONE, ESCAPE, ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT };
// Facing directions, clockwise from N.
enum class DIR : int { NONE, N, NE, E, SE, S, SW, W, NW };
// Actor control modes.
enum class MODE : int { NONE, CUTSCENE, FOLLOWCLICKS, STATIC, DIALOG };
enum class MOTION : int { STAND, WALK, SPECIAL };
// Click responses.
enum class RESPONSE : int { WALKTO, IGNORE, INV_HANDLED, INV_UNHANDLED };
// Coroutine resume conditions.
enum class RESUME : int {
    NONE,
    ON_WALKTO,
    ON_DELAY,
    NOW,
    ON_CLICK,
    ON_MOUSE_NOT_DOWN,
    ON_SIGNAL,
    ON_NEWPOLY,
    ON_ABORT,
    ON_ANIM,
    ON_PARTY,
    ON_FADE,
    ON_CHOICE,
    ON_VOXDONE,
    ON_VOXQUITEDONE,
    ON_BGVOXDONE,
    ON_BGVOXQUITEDONE,
    ON_OTHER_WALKTO,
    ON_OTHER_ANIM,
    ON_MUSICDONE,
    ON_MUSICQUITEDONE,
    ON_BGABORT,
};
// How a game begins.
enum class STARTMODE : int { NONE, NEW, LOAD, RESUME, ACTIVITY };

struct zrEnumPair {
    char const* name;
    int value;
};

// Mapped enums end with a null name; dense enums list their names in value order.
extern zrEnumPair const AFLAG_map[];
extern zrEnumPair const BAG_map[];
extern zrEnumPair const BUBBLE_map[];
extern zrEnumPair const CLAMP_map[];
extern zrEnumPair const DEPTH_map[];
extern char const* const ANCHOR_names[3];
extern char const* const HALIGN_names[3];
extern char const* const BLENDMODE_names[5];
extern char const* const ZRKEY_names[6];
extern char const* const DIR_names[9];
extern char const* const MODE_names[5];
extern char const* const MOTION_names[3];
extern char const* const RESPONSE_names[4];
extern char const* const RESUME_names[22];
extern char const* const STARTMODE_names[5];

// Each sets the global of the enum's name to a fresh table of its values.
void AddAFLAGToLua(zrLua& L);
void AddBAGToLua(zrLua& L);
void AddBUBBLEToLua(zrLua& L);
void AddCLAMPToLua(zrLua& L);
void AddDEPTHToLua(zrLua& L);
void AddANCHORToLua(zrLua& L);
void AddHALIGNToLua(zrLua& L);
void AddBLENDMODEToLua(zrLua& L);
void AddZRKEYToLua(zrLua& L);
void AddDIRToLua(zrLua& L);
void AddMODEToLua(zrLua& L);
void AddMOTIONToLua(zrLua& L);
void AddRESPONSEToLua(zrLua& L);
void AddRESUMEToLua(zrLua& L);
void AddSTARTMODEToLua(zrLua& L);

// Every enum table the scenes use (not STARTMODE, which the settings add) and the text
// alignment numbers kHAlignLeft, kHAlignCenter, kHAlignRight, kVAlignTop, kVAlignCenter and
// kVAlignBottom.
void AddEnumsToLua(zrLua& L);

// "BADDIR" outside 0 to 8.
char const* DIR_NAME(DIR dir);
// Null for a value that is no bag.
char const* BAG_NAME(BAG bag);
