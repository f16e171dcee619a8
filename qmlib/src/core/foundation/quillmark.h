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

// Whether the process ends as soon as QuillmarkExec returns, without the libraries' exit
// handlers (the game's own program leaves so; tests that run the engine several times in one
// process do not). The teardown then leaves the window, its GL context and the video system,
// and the null sound output, to the end of the process, which frees them all at once, instead
// of taking them down one by one. Off until set.
void QuillmarkSetProcessEndsOnReturn(bool ends);
bool QuillmarkProcessEndsOnReturn();
