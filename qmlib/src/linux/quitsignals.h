// The signals that end a program on Linux (SIGTERM from a logout, a shutdown or kill, SIGINT
// from Ctrl-C, SIGHUP when the terminal goes) become the engine's quit event, the same road as a
// confirmed Quit, so the game ends through its own teardown with everything saved. The handler
// only records the signal; the event poll asks for it. A second such signal ends the program at
// once, as without a handler, in case the first one could not be served.
#pragma once

// Installs the handlers; the previous ones come back with qmRemoveQuitSignals.
void qmInstallQuitSignals();
void qmRemoveQuitSignals();
// True once for each signal that arrived since the last call.
bool qmTakeQuitSignal();
