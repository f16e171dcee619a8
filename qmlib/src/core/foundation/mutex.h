// TMutex: a recursive lock. The same thread may lock it again; each Lock needs its Unlock.
// The sound manager guards its streams and every audio call with one.
#pragma once

#include "foundation/str.h"

class TMutex {
public:
    TMutex();
    virtual ~TMutex();
    TMutex(TMutex const&) = delete;
    TMutex& operator=(TMutex const&) = delete;

    // Waits until the mutex is held; true on success. Every caller waits for ever (-1), so the
    // time-out is not used.
    bool Lock(int timeout = -1);
    // Takes the mutex only when that needs no wait; true when it is now held.
    bool TryLock();
    void Unlock();

    // "TinderLoftMutex.%08x" with the address of the private data; for debugging only.
    str const& GetName() const;

private:
    struct TMutexData;
    TMutexData* mData;
};
