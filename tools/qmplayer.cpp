// qmplayer: adds a player to the game's stored preferences in the user folder, as the new-player
// screen does when a name is typed, so that a run without input (tools/bench-compare's start-up
// timing) opens on the main menu instead of asking for a name.
//
//     HOME=<folder> qmplayer [NAME]      (default name "Player"; a name in use is kept)
#include "engine/platform.h"
#include "foundation/quillmark.h"
#include "settings/settings.h"
#include "startup/gamemain.h"

namespace {

char const* gName = "Player";

void AddPlayer(TPlatform*, char const*) {
    TSettings::CreateSettings();
    if (gSettings && !gSettings->IsNameInUse(gName)) gSettings->CreateNewUser(gName);
    TSettings::DeleteSettings();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) gName = argv[1];
    TinderloftInit();
    QuillmarkExec(1, argv, AddPlayer, false);
    return QuillmarkExitStatus();
}
