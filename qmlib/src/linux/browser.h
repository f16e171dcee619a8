// Opening a web address in the user's browser through the desktop's opener program.
#pragma once

#include <sys/types.h>

// Starts the opener with the address as its only argument, without a shell. Only http: and
// https: addresses are handed on. With child, the caller reaps the process; without it a
// helper thread does. False when the address is refused or the opener cannot be started.
bool qmOpenUrl(char const* url, pid_t* child);

// The opener program, "xdg-open" unless replaced (tests put a recorder of their own there).
void qmSetBrowserOpener(char const* program);
