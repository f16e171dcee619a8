// The particle machine's slot rows and its push.
#include "particles/particlemachine.h"

#include <cstring>

void TParamSet::ResetPartial(unsigned first, unsigned char const* sizes, unsigned n) {
    if (first + n > kMaxSlots) return;
    mCount = first + n;
    for (unsigned i = 0; i < n; ++i) {
        mSizes[first + i] = sizes[i];
        mOffsets[first + i + 1] = mOffsets[first + i] + sizes[i];
    }
}

TParticleStack::TParticleStack() {
    mSet.mData = mFloats;
    mSet.mSizes = mSizes;
    mSet.mCapacity = TParamSet::kMaxSlots;
    Reset(true);
}

void TParticleStack::Reset(bool clearFloats) {
    std::memset(mSizes, 0, sizeof(mSizes));
    std::memset(mSet.mOffsets, 0, sizeof(mSet.mOffsets));
    mSet.mCount = TParamSet::kMaxSlots;
    if (clearFloats) std::memset(mFloats, 0, sizeof(mFloats));
}

bool TParticleMachineState::PushLong(float const* values, unsigned char n) {
    uint32_t start = mStack->mOffsets[mBase];
    if (mBase >= TParamSet::kMaxSlots || start + n > TParticleStack::kFloats) {
        mOverflow = true;
        return false;
    }
    mStack->ResetPartial(mBase, &n, 1);
    // The value may come from a slot above base (a picked operand): the ranges can overlap.
    std::memmove(mStack->mData + start, values, n * sizeof(float));
    mBase = mTop = static_cast<uint8_t>(mBase + 1);
    return true;
}
