// The media services' log line: formatted like every game log line, then dropped.
#include "gamemedialog.h"

#include <cstdarg>
#include <cstdio>

void MediaLog(char const* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
}
