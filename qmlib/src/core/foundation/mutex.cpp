// TMutex on std::recursive_mutex.
#include "foundation/mutex.h"

#include <cstdint>
#include <mutex>

// Keeps a recursive lock and its debugging name in one heap block, made and freed with the TMutex.
struct TMutex::TMutexData {
    std::recursive_mutex mutex;
    str name;
};

TMutex::TMutex() : mData(new TMutexData) {
    auto address = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mData));
    mData->name = str::getFormatted("TinderLoftMutex.%08x", address);
}

TMutex::~TMutex() {
    delete mData;
}

bool TMutex::Lock(int) {
    mData->mutex.lock();
    return true;
}

bool TMutex::TryLock() {
    // Also succeeds when the calling thread already holds the mutex, and that success needs its
    // own Unlock.
    return mData->mutex.try_lock();
}

void TMutex::Unlock() {
    mData->mutex.unlock();
}

str const& TMutex::GetName() const {
    return mData->name;
}
