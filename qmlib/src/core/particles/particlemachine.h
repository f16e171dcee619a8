// The particle machine: the row of value slots it works on (TParamSet), the particle as a program
// sees it (TParticleState), the machine during one program run (TParticleMachineState) with its
// stack (TParticleStack), and ParticleMember, the packed name of a particle member.
#pragma once

#include <cstdint>

class TLuaParticleSystem;

// A member of the particle layout: its first float (signed 16 bits, -k names data source k) in
// the low half and its size in floats in the high half.
struct ParticleMember {
    uint32_t mWord = 0;
    ParticleMember() = default;
    ParticleMember(int base, unsigned size)
        : mWord((static_cast<uint32_t>(size) << 16) | (static_cast<uint32_t>(base) & 0xffffu)) {}
    int16_t Base() const { return static_cast<int16_t>(mWord & 0xffffu); }
    uint16_t Size() const { return static_cast<uint16_t>(mWord >> 16); }
};

// A row of slots over a float array; slot i starts at float offsets[i].
struct TParamSet {
    static constexpr unsigned kMaxSlots = 255;

    float* mData = nullptr;
    unsigned char* mSizes = nullptr;
    uint32_t mOffsets[kMaxSlots + 1] = {};
    uint32_t mCount = 0;
    uint32_t mCapacity = 0;

    // Slots first to first + n - 1 get the given sizes; the floats are not touched. Slots past
    // the last one the row can hold are not made.
    void ResetPartial(unsigned first, unsigned char const* sizes, unsigned n);
    float* Slot(unsigned i) const { return mData + mOffsets[i]; }
};

// The particle as the machine sees it.
struct TParticleState {
    TParamSet mParams;     // over the particle's floats, one slot per member
    uint32_t mElapsed = 0; // the step in milliseconds; 0 while the spawn program runs
    bool mAlive = true;
    // Floats of the particle that programs may touch: the layout, but never past the slot.
    uint32_t mFloatCount = 0;
};

// The machine's stack: 255 slots over 1020 floats. The floats run on past the stack's end so
// that reading up to 259 floats from any slot start stays inside the array: operations may read
// an operand as longer than its own slot, and stale slots above the top may be read.
struct TParticleStack {
    static constexpr unsigned kFloats = 1020;
    static constexpr unsigned kReadMargin = 264;

    float mFloats[kFloats + kReadMargin];
    unsigned char mSizes[TParamSet::kMaxSlots + 1];
    TParamSet mSet;

    TParticleStack();
    // Every slot empty; with clearFloats also every float 0.
    void Reset(bool clearFloats);
};

class TParticleMachineState {
public:
    TParticleMachineState(TLuaParticleSystem* system, TParticleStack* stack)
        : mSystem(system), mStack(&stack->mSet) {}

    // Pushes a value of n floats as the running instruction's result (into slot base); base and
    // top move one past it. False, with nothing pushed, when the stack has no room.
    bool Push(float const* values, unsigned char n) {
        if (n > 4) return PushLong(values, n);
        uint32_t start = mStack->mOffsets[mBase];
        if (mBase >= TParamSet::kMaxSlots || start + n > TParticleStack::kFloats) {
            mOverflow = true;
            return false;
        }
        // Through a copy: the value may overlap its destination (a picked operand).
        float value[4];
        for (unsigned i = 0; i < n; ++i) value[i] = values[i];
        float* target = mStack->mData + start;
        for (unsigned i = 0; i < n; ++i) target[i] = value[i];
        mStack->mSizes[mBase] = n;
        mStack->mOffsets[mBase + 1] = start + n;
        mStack->mCount = mBase + 1u;
        mBase = mTop = static_cast<uint8_t>(mBase + 1);
        return true;
    }

    // Operand i of the running instruction: its floats and its size.
    float* Arg(unsigned i) const { return mStack->Slot(mBase + i); }
    unsigned char ArgSize(unsigned i) const { return mStack->mSizes[mBase + i]; }

    TLuaParticleSystem* mSystem;
    TParamSet* mStack;
    uint8_t mBase = 0;
    uint8_t mTop = 0;
    uint32_t mSlotLimit = TParamSet::kMaxSlots;
    uint8_t mArgCount = 0;
    bool mOverflow = false;  // a push found the stack full during this run

private:
    bool PushLong(float const* values, unsigned char n);
};
