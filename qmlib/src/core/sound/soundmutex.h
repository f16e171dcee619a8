// The sound subsystem's two global locks, each a recursive TMutex taken for the life of a scope
// object. SoundManagerMutex (the sound lock) guards the sound manager, every stream and spooler
// and every audio call; TLockSoundMutex (the decoder lock) guards the reads of the shared Ogg
// and in-memory data sources. Where both are needed the sound lock is taken first.
//
// Both mutexes are made on first use and never destroyed: sounds and completion actions held by
// the game's global objects are released during static destruction, and they take the sound
// lock then.
#pragma once

#include "foundation/mutex.h"

class SoundManagerMutex {
public:
    SoundManagerMutex() { mMutex().Lock(-1); }
    ~SoundManagerMutex() { mMutex().Unlock(); }
    SoundManagerMutex(SoundManagerMutex const&) = delete;
    SoundManagerMutex& operator=(SoundManagerMutex const&) = delete;

    static TMutex& mMutex();
};

class TLockSoundMutex {
public:
    TLockSoundMutex() { mMutex().Lock(-1); }
    ~TLockSoundMutex() { mMutex().Unlock(); }
    TLockSoundMutex(TLockSoundMutex const&) = delete;
    TLockSoundMutex& operator=(TLockSoundMutex const&) = delete;

    static TMutex& mMutex();
};
