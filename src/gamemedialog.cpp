// The media services' log line: formatted like every game log line, then dropped.
#include "gamemedialog.h"

#include <cstdarg>

#include "zrlog.h"

void MediaLog(char const* format, ...) {
    va_list args;
    va_start(args, format);
    LOGITv(format, args);
    va_end(args);
}
