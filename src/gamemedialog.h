// MediaLog: the debug log line of the game's media services (audio, images, cursors). It goes
// where the game's own debug log goes, which in this configuration emits nothing.
#pragma once

void MediaLog(char const* format, ...) __attribute__((format(printf, 1, 2)));
