// Keeping a damaged file: before a file that could not be read is saved over, it is renamed to
// a free name beside it (name.damaged, name.damaged1, ...), so saving never destroys it; an
// aside copy is never replaced.
#pragma once

#include "foundation/str.h"

// Renames the file of that resource name aside. True when there was no file or it was moved;
// false when it could not be moved, and then the caller must not save over it. `owner` starts
// the log lines.
bool MoveDamagedFileAside(str const& resourceName, char const* owner);
