// Player names: the test that a typed name shows at least one character, so the greeting, the
// player list and the hiscore rows never show a blank name.
#pragma once

#include "foundation/str.h"

// True when the name holds nothing a reader sees: it is empty, or made only of spaces and
// the invisible formatting characters (joiners, direction marks, soft hyphens).
bool IsBlankName(str const& name);
