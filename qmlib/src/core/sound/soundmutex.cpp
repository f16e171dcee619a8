// The sound subsystem's global locks. Each is made when it is first taken (possibly by another
// static initialiser) and outlives every static object that may still take it at exit.
#include "sound/soundmutex.h"

TMutex& SoundManagerMutex::mMutex() {
    static TMutex* mutex = new TMutex;
    return *mutex;
}

TMutex& TLockSoundMutex::mMutex() {
    static TMutex* mutex = new TMutex;
    return *mutex;
}
