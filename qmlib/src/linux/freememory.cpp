// TPlatformBase::ReleaseFreeMemory on glibc: every arena's free pages go back to the system.
#include <malloc.h>

#include "foundation/platformbase.h"

void TPlatformBase::ReleaseFreeMemory() { malloc_trim(0); }
