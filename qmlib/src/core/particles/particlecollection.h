// TParticleCollection: the particle slots of one system, rows of floats in one buffer, and the
// live and free lists that the system moves rows between.
#pragma once

#include <list>

class TParticleCollection {
public:
    TParticleCollection() = default;
    virtual ~TParticleCollection();
    TParticleCollection(TParticleCollection const&) = delete;
    TParticleCollection& operator=(TParticleCollection const&) = delete;

    // count rows of floatsPerParticle floats, all free, the last row first in the free list.
    // With a buffer the rows live there (lent by the caller, never freed here).
    void InitNumParticles(int count, int floatsPerParticle, float* buffer);
    // No slots, no storage, both lists empty.
    void Reset();
    int GetCount() const { return mLiveCount; }
    int GetSlotCount() const { return mSlotCount; }
    int GetRowFloats() const { return mRowSize / static_cast<int>(sizeof(float)); }

    std::list<float*>& GetLive() { return mLive; }
    std::list<float*> const& GetLive() const { return mLive; }
    std::list<float*>& GetFree() { return mFree; }

    // A free row moved to the front of the live list; null when none is free.
    float* Spawn();
    // Moves the live row at it to the front of the free list; returns the next live position.
    std::list<float*>::iterator Expire(std::list<float*>::iterator it);

private:
    float* mStorage = nullptr;
    int mSlotCount = 0;
    int mRowSize = 0;  // bytes
    bool mBorrowed = false;
    std::list<float*> mLive;
    std::list<float*> mFree;
    int mLiveCount = 0;
};
