// The sound subsystem's global locks, built before main so that any thread may take them.
#include "soundmutex.h"

TMutex SoundManagerMutex::mMutex;
TMutex TLockSoundMutex::mMutex;
