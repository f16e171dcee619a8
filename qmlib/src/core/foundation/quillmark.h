// The engine entry. The game's main fills the configuration map and then hands control to
// QuillmarkExec, which builds the platform, runs the game's main loop once and tears
// everything down again before it returns. Implemented in qmlib/src/linux/platformentry.cpp.
#pragma once

class TPlatform;

// The game's main loop: called once with the platform and the command line.
using TQuillmarkMain = void (*)(TPlatform* platform, char const* commandLine);

// The flag is handed to the platform data, which ignores it.
void QuillmarkExec(int argc, char** argv, TQuillmarkMain main, bool flag);

// The process's exit status after QuillmarkExec: 0, or 1 when the game did not start because
// another copy runs on the same user folder.
int QuillmarkExitStatus();
