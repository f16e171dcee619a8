// Particle slots and their live and free lists.
#include "particles/particlecollection.h"

#include <cstddef>
#include <new>

// Rows of floats sit in one block and are handed around as pointers, each held in either the free
// or the live list. InitNumParticles fills the free list; Spawn and Expire then splice list nodes
// across, so the block itself stays put. Reset or a new InitNumParticles drops both lists, and row
// pointers kept from before must not be used.
TParticleCollection::~TParticleCollection() { Reset(); }

void TParticleCollection::InitNumParticles(int count, int floatsPerParticle, float* buffer) {
    if (mStorage) {
        if (!mBorrowed) delete[] mStorage;
        mStorage = nullptr;
        mLive.clear();
        mFree.clear();
    }
    if (count < 0) count = 0;
    if (floatsPerParticle < 0) floatsPerParticle = 0;
    mRowSize = floatsPerParticle * static_cast<int>(sizeof(float));
    if (buffer) {
        mStorage = buffer;
        mBorrowed = true;
    } else {
        // The extra float keeps the request above zero for 0 rows. Failed allocation leaves 0
        // slots, so Spawn returns null.
        mStorage = new (std::nothrow) float[static_cast<std::size_t>(count) * floatsPerParticle + 1]();
        mBorrowed = false;
        if (!mStorage) count = 0;
    }
    mSlotCount = count;
    for (int i = 0; i < count; ++i) mFree.push_front(mStorage + static_cast<std::size_t>(i) * floatsPerParticle);
    mLiveCount = 0;
}

void TParticleCollection::Reset() {
    if (!mBorrowed) delete[] mStorage;
    mStorage = nullptr;
    mSlotCount = 0;
    mRowSize = 0;
    mBorrowed = false;
    mLiveCount = 0;
    mLive.clear();
    mFree.clear();
}

float* TParticleCollection::Spawn() {
    if (mFree.empty()) return nullptr;
    // The row's list node moves over, so spawning allocates nothing.
    mLive.splice(mLive.begin(), mFree, mFree.begin());
    ++mLiveCount;
    return mLive.front();
}

std::list<float*>::iterator TParticleCollection::Expire(std::list<float*>::iterator it) {
    // Taken before the splice: afterwards it belongs to the free list, and stepping from it would
    // walk that list.
    auto next = std::next(it);
    mFree.splice(mFree.begin(), mLive, it);
    --mLiveCount;
    return next;
}
