// The platform's movie player: none exists on this platform, so every movie host stays inactive
// and its callers take their "no movie" paths. Said once per run on the debug log.
#include "foundation/debug.h"
#include "online/flashplayer.h"

std::unique_ptr<TFlashPlayer> qmCreatePlatformFlashPlayer() {
    static bool logged = false;
    if (!logged) {
        WriteDbg("TFlashHost: no movie player on this platform, movies are skipped");
        logged = true;
    }
    return nullptr;
}
