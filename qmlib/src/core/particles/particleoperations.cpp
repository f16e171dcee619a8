// The particle operations. Each reads its operands from the machine's stack, works in a buffer
// of at most 4 floats and pushes its result once; a mismatch of operand count or size fails.
#include "particles/particleoperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "particles/luaparticlesystem.h"
#include "foundation/random.h"

namespace {

// Supplies the instructions that compiled particle programs are made of. GetReturnSize answers for
// a result's size from the operands' sizes, and Process later does the work, with operand 0 in the
// slot at the machine's base. A pushed result lands in that same slot, so operands are overwritten
// and must have been read by then. Effects beyond the stack are few: particle floats are written,
// a particle is marked dead, a cycle counter moves on, or the shared random generator advances.
// The factories give the operation classes their identities.
constexpr unsigned kMaxValue = 4;

// Bounds the loops that fill a kMaxValue buffer; an operand of 6 floats gives a result made from
// its first 4.
unsigned Clamped(unsigned size) { return std::min(size, kMaxValue); }

// An index operand: negative and not-a-number read as 0, truncated; far too large reads as
// the largest index, which no range holds.
uint32_t IndexOperand(float k) {
    // Written as a negation because ordered comparisons with not-a-number are false, which sends
    // it here instead of into the integer cast.
    if (!(k > 0)) return 0;
    // As a float this constant rounds to 4294967296, so what passes the test fits in 32 bits when
    // cast.
    if (k >= 4294967295.0f) return 0xffffffffu;
    return static_cast<uint32_t>(k);
}

// The first size(a) floats of a and b (b read from its start whatever its own size), combined.
template <typename Combine>
bool Componentwise(TParticleMachineState& machine, Combine combine) {
    if (machine.mArgCount != 2) return false;
    unsigned n = Clamped(machine.ArgSize(0));
    float const* a = machine.Arg(0);
    float const* b = machine.Arg(1);
    float r[kMaxValue];
    for (unsigned i = 0; i < n; ++i) r[i] = combine(a[i], b[i]);
    return machine.Push(r, static_cast<unsigned char>(n));
}

// The right operand must be a single float, the left may be a vector: (2, 4) with 0.5 under
// multiplication gives (1, 2), while the operands the other way round fail.
template <typename Combine>
bool Scaled(TParticleMachineState& machine, Combine combine) {
    if (machine.mArgCount != 2 || machine.ArgSize(1) != 1) return false;
    unsigned n = Clamped(machine.ArgSize(0));
    float const* a = machine.Arg(0);
    float s = machine.Arg(1)[0];
    float r[kMaxValue];
    for (unsigned i = 0; i < n; ++i) r[i] = combine(a[i], s);
    return machine.Push(r, static_cast<unsigned char>(n));
}

// Truth is a float, 1 or 0, so the result can be an operand of further instructions such as
// FExpire. Vectors are refused, and a comparison involving not-a-number gives 0.
template <typename Compare>
bool Comparison(TParticleMachineState& machine, Compare compare) {
    if (machine.mArgCount != 2 || machine.ArgSize(0) != 1 || machine.ArgSize(1) != 1) return false;
    float r = compare(machine.Arg(0)[0], machine.Arg(1)[0]) ? 1.0f : 0.0f;
    return machine.Push(&r, 1);
}

// Used where the result has the shape of the first operand. No operands or a null size array gives
// 0 without touching the array.
unsigned char FirstSize(int count, unsigned char const* sizes) {
    return count > 0 && sizes ? sizes[0] : 0;
}

TRandom& Random() { return *TLuaParticleSystem::GetRandom(); }

}  // namespace

// Defines factory and ClassId together because the id is the factory's address cast to int. The
// class needs a default constructor, and the caller receives a new object it must own.
#define QM_PARTICLE_FACTORY(Class)                                                        \
    TParticleFunction* Class##DynamicCreate() { return new Class(); }                     \
    int Class::ClassId() { return ParticleFactoryId(&Class##DynamicCreate); }

// Although it makes nothing, this function must exist as a distinct one: its address is the base
// id that IsKindOf accepts for the derived operations.
TParticleFunction* TParticleFunctionDynamicCreate() { return nullptr; }
int TParticleFunction::ClassId() { return ParticleFactoryId(&TParticleFunctionDynamicCreate); }

QM_PARTICLE_FACTORY(FAssign)
QM_PARTICLE_FACTORY(FTimeScale)
QM_PARTICLE_FACTORY(FExpire)
QM_PARTICLE_FACTORY(FAge)
QM_PARTICLE_FACTORY(FVec)
QM_PARTICLE_FACTORY(FAdd)
QM_PARTICLE_FACTORY(FSub)
QM_PARTICLE_FACTORY(FMul)
QM_PARTICLE_FACTORY(FDiv)
QM_PARTICLE_FACTORY(FUnm)
QM_PARTICLE_FACTORY(FDistance)
QM_PARTICLE_FACTORY(FDebug)
QM_PARTICLE_FACTORY(FAlpha)
QM_PARTICLE_FACTORY(FVIndex)
QM_PARTICLE_FACTORY(FIndex)
QM_PARTICLE_FACTORY(FNewIndex)
QM_PARTICLE_FACTORY(FLt)
QM_PARTICLE_FACTORY(FLe)
QM_PARTICLE_FACTORY(FRange)
QM_PARTICLE_FACTORY(FPick)
QM_PARTICLE_FACTORY(FFade)
QM_PARTICLE_FACTORY(F2dRadius)
QM_PARTICLE_FACTORY(F2dRotation)
QM_PARTICLE_FACTORY(FOpenCycle)
QM_PARTICLE_FACTORY(FClosedCycle)

bool FGetParticleParam::Process(TParticleState& particle, TParticleMachineState& machine) {
    int base = mMember.Base();
    unsigned size = mMember.Size();
    // A negative base names a data source, so -2 asks for source 2. The source pushes its own
    // value, and nothing more is pushed here.
    if (base < 0) {
        TParticleFunction* source = machine.mSystem ? machine.mSystem->GetDataSource(-base) : nullptr;
        return source && source->Process(particle, machine);
    }
    // Wraps the offset into 0 to 255 before the range check, so a base of 258 means float 2.
    unsigned first = static_cast<unsigned>(base) % 256;
    // A member beyond the particle's slot (allocated after the slots were made) is not read.
    if (first + size > particle.mFloatCount) return false;
    return machine.Push(particle.mParams.mData + first, static_cast<unsigned char>(size));
}

unsigned char FAssign::GetReturnSize(int, unsigned char const*) { return 0; }
// Operands arrive as value, base and size, in the order the Lua library lists them. The count
// written comes from the value's slot, cut at the particle's end: with 8 floats, base 6 and a
// value of 3 floats, only floats 6 and 7 change. Nothing is pushed, in line with the return size
// of 0.
bool FAssign::Process(TParticleState& particle, TParticleMachineState& machine) {
    if (machine.mArgCount != 3) return false;
    float base = std::trunc(machine.Arg(1)[0]);
    // Turns away data sources, whose bases are negative, and not-a-number.
    if (!(base >= 0)) return false;
    // Only the floats that lie inside the particle are written.
    uint32_t limit = particle.mFloatCount;
    // Compared as floats before the cast, since a huge base would not fit an integer. Returning
    // true lets the rest of the program run although nothing was stored.
    if (base >= static_cast<float>(limit)) return true;
    uint32_t first = static_cast<uint32_t>(base);
    uint32_t n = std::min<uint32_t>(machine.ArgSize(0), limit - first);
    float const* value = machine.Arg(0);
    float* target = particle.mParams.mData + first;
    for (uint32_t i = 0; i < n; ++i) target[i] = value[i];
    return true;
}

unsigned char FTimeScale::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
// Turns a per-second amount into this step's share: 50 per second over 20 ms gives 1. In the spawn
// program the elapsed time is 0, so finite inputs give 0.
bool FTimeScale::Process(TParticleState& particle, TParticleMachineState& machine) {
    if (machine.mArgCount != 1) return false;
    unsigned n = Clamped(machine.ArgSize(0));
    float const* v = machine.Arg(0);
    float elapsed = static_cast<float>(particle.mElapsed);
    float r[kMaxValue];
    for (unsigned i = 0; i < n; ++i) r[i] = (elapsed * v[i]) / 1000.0f;
    return machine.Push(r, static_cast<unsigned char>(n));
}

unsigned char FExpire::GetReturnSize(int, unsigned char const*) { return 1; }
// Only marks the particle; the rest of its program still runs. A zero operand leaves the mark as
// it is, so a later FExpire cannot bring back a particle that an earlier one ended.
bool FExpire::Process(TParticleState& particle, TParticleMachineState& machine) {
    if (machine.mArgCount != 1 || machine.ArgSize(0) != 1) return false;
    float r = 0.0f;
    if (machine.Arg(0)[0] != 0.0f) {
        particle.mAlive = false;
        r = 1.0f;
    }
    return machine.Push(&r, 1);
}

unsigned char FAge::GetReturnSize(int, unsigned char const*) { return 1; }
// The value is the length of the current step in milliseconds, hence 0 while the spawn program
// runs.
bool FAge::Process(TParticleState& particle, TParticleMachineState& machine) {
    if (machine.mArgCount != 0) return false;
    float r = static_cast<float>(particle.mElapsed);
    return machine.Push(&r, 1);
}

unsigned char FVec::GetReturnSize(int, unsigned char const*) { return 1; }
// Relies on single-float operands lying side by side on the stack: x and y in two slots are read
// as one run of 2 floats from the first slot and pushed as one value.
bool FVec::Process(TParticleState&, TParticleMachineState& machine) {
    unsigned count = machine.mArgCount;
    if (count == 0 || count > kMaxValue) return false;
    return machine.Push(machine.Arg(0), static_cast<unsigned char>(count));
}

unsigned char FAdd::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FAdd::Process(TParticleState&, TParticleMachineState& machine) {
    return Componentwise(machine, [](float a, float b) { return a + b; });
}

unsigned char FSub::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FSub::Process(TParticleState&, TParticleMachineState& machine) {
    return Componentwise(machine, [](float a, float b) { return a - b; });
}

unsigned char FMul::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FMul::Process(TParticleState&, TParticleMachineState& machine) {
    return Scaled(machine, [](float a, float s) { return a * s; });
}

unsigned char FDiv::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FDiv::Process(TParticleState&, TParticleMachineState& machine) {
    return Scaled(machine, [](float a, float s) { return a / s; });
}

unsigned char FUnm::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FUnm::Process(TParticleState&, TParticleMachineState& machine) {
    if (machine.mArgCount != 1) return false;
    unsigned n = Clamped(machine.ArgSize(0));
    float const* a = machine.Arg(0);
    float r[kMaxValue];
    for (unsigned i = 0; i < n; ++i) r[i] = -a[i];
    return machine.Push(r, static_cast<unsigned char>(n));
}

unsigned char FDistance::GetReturnSize(int, unsigned char const*) { return 1; }
// The size is not clamped because only a running sum is kept, not a buffer. The second operand is
// read for the first one's length; (0, 0) and (3, 4) give 5.
bool FDistance::Process(TParticleState&, TParticleMachineState& machine) {
    if (machine.mArgCount != 2) return false;
    unsigned n = machine.ArgSize(0);
    float const* a = machine.Arg(0);
    float const* b = machine.Arg(1);
    float sum = 0;
    for (unsigned i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    float r = std::sqrt(sum);
    return machine.Push(&r, 1);
}

unsigned char FOpenCycle::GetReturnSize(int, unsigned char const*) { return 1; }
bool FOpenCycle::Process(TParticleState&, TParticleMachineState& machine) { return Cycle(machine, false); }
bool FClosedCycle::Process(TParticleState&, TParticleMachineState& machine) { return Cycle(machine, true); }

// The counter belongs to the operation, not to a particle, so successive runs take successive
// steps whichever particle they serve. From 0 to 1 with period 4, the open form yields 0, 0.25,
// 0.5, 0.75; the closed form divides by 3 and so reaches 1 on its fourth run. Only the first float
// of the operands is used.
bool FOpenCycle::Cycle(TParticleMachineState& machine, bool closed) {
    if (machine.mArgCount != 3 || machine.ArgSize(1) != machine.ArgSize(0)) return false;
    float a = machine.Arg(0)[0];
    float b = machine.Arg(1)[0];
    float period = machine.Arg(2)[0];
    float t = static_cast<float>(mCounter) / (closed ? period - 1.0f : period);
    float r = a + (b - a) * t;
    mCounter += 1;
    // Wraps after the increment, so the next run starts again at the first value. A period of 2.5
    // gives counts 0, 1 and 2.
    if (static_cast<float>(mCounter) >= period) mCounter = 0;
    return machine.Push(&r, 1);
}

unsigned char FDebug::GetReturnSize(int, unsigned char const*) { return 0; }
// Leaves the stack as it found it and reports success, so a debug statement does not stop the
// program.
bool FDebug::Process(TParticleState&, TParticleMachineState& machine) {
    str text("Particle Values: ");
    for (unsigned i = 0; i < machine.mArgCount; ++i) {
        text += "(";
        float const* v = machine.Arg(i);
        for (unsigned j = 0; j < machine.ArgSize(i); ++j) {
            if (j > 0) text += ",";
            text += str::getFormatted("%f", v[j]);
        }
        text += ") ";
    }
    TLuaParticleSystem::mFailureHandler->Status(text.c_str());
    return true;
}

unsigned char FAlpha::GetReturnSize(int, unsigned char const*) { return 4; }
bool FAlpha::Process(TParticleState&, TParticleMachineState& machine) {
    unsigned size = machine.ArgSize(0);
    // A 4-float colour is accepted too, but its own fourth float is replaced: (1, 0.5, 0) followed
    // by 0.25 gives (1, 0.5, 0, 0.25).
    if (size < 3) return false;
    float const* c = machine.Arg(0);
    // The alpha is the float that follows the colour on the stack: the next operand's first.
    float r[kMaxValue] = {c[0], c[1], c[2], c[size]};
    return machine.Push(r, 4);
}

unsigned char FVIndex::GetReturnSize(int, unsigned char const*) { return 1; }
bool FVIndex::Process(TParticleState&, TParticleMachineState& machine) {
    if (machine.mArgCount != 2) return false;
    // Script indices count from 1. Index 0 wraps to the largest unsigned value, so the single
    // comparison below refuses it along with those past the end.
    uint32_t i = IndexOperand(machine.Arg(1)[0]) - 1;
    if (i >= machine.ArgSize(0)) return false;
    float r = machine.Arg(0)[i];
    return machine.Push(&r, 1);
}

unsigned char FIndex::GetReturnSize(int, unsigned char const*) { return 1; }
// Reads one float of a member or data source by a 1-based key that may be computed at run time.
// Base 4 with key 2 reads particle float 5; base -2 with key 1 reads the first float of data
// source 2.
bool FIndex::Process(TParticleState& particle, TParticleMachineState& machine) {
    if (machine.mArgCount != 2 || machine.ArgSize(0) != 1 || machine.ArgSize(1) != 1) return false;
    float base = machine.Arg(0)[0];
    // Not-a-number would fail the test for a particle base and then be cast to int as a source
    // number.
    if (base != base) return false;
    uint32_t k = IndexOperand(machine.Arg(1)[0]);
    // Signed 64-bit, so that key 0 becomes -1 and is caught by the range checks instead of
    // wrapping.
    int64_t i = static_cast<int64_t>(k) - 1;
    TFailure* report = TLuaParticleSystem::mFailureHandler;
    if (base >= 0) {
        // The base is capped before the cast, because converting a float that does not fit the
        // integer type is undefined.
        int64_t target = static_cast<int64_t>(base >= 65536.0f ? 65535.0f : base) % 256 + i;
        if (target < 0 || target >= particle.mFloatCount) {
            report->Failure(str::getFormatted("Out of range parameter index [%d]", int(k)).c_str(), __LINE__, __FILE__);
            return false;
        }
        float r = particle.mParams.mData[target];
        return machine.Push(&r, 1);
    }
    int number = base <= -65536.0f ? 65536 : static_cast<int>(-base);
    TParticleFunction* source = machine.mSystem ? machine.mSystem->GetDataSource(number) : nullptr;
    if (!source) {
        report->Failure(str::getFormatted("No data source %d for parameter index [%d]", number, int(k)).c_str(),
                        __LINE__, __FILE__);
        return false;
    }
    // A source is asked for its size with no operands, so its GetReturnSize must cope with a null
    // array.
    if (i < 0 || i >= source->GetReturnSize(0, nullptr)) {
        report->Failure(str::getFormatted("Out of range parameter index [%d] when indexing %s", int(k),
                                          source->GetName().c_str()).c_str(),
                        __LINE__, __FILE__);
        return false;
    }
    // The source pushes its whole value into this instruction's own slot, over the operands, which
    // is why base and key were copied out first. Base is then put back so that the single chosen
    // float replaces that value.
    uint8_t slot = machine.mBase;
    machine.mTop = slot;
    float r = 0;
    // A source that fails leaves 0 as the result, and the program carries on.
    if (source->Process(particle, machine)) r = machine.mStack->Slot(slot)[i];
    machine.mBase = slot;
    return machine.Push(&r, 1);
}

unsigned char FNewIndex::GetReturnSize(int, unsigned char const*) { return 1; }
// Stores one float in the particle and pushes it as well, so the store can itself serve as an
// operand. Base 4 with key 1 writes float 4. Negative bases fail, so data sources cannot be
// written.
bool FNewIndex::Process(TParticleState& particle, TParticleMachineState& machine) {
    if (machine.mArgCount != 3) return false;
    for (unsigned i = 0; i < 3; ++i)
        if (machine.ArgSize(i) != 1) return false;
    float base = machine.Arg(0)[0];
    if (!(base >= 0)) return false;
    int64_t first = static_cast<int64_t>(base >= 65536.0f ? 65535.0f : base) % 256;
    int64_t target = first - 1 + IndexOperand(machine.Arg(1)[0]);
    // The target must be a float of the particle.
    if (target < 0 || target >= particle.mFloatCount) return false;
    float v = machine.Arg(2)[0];
    particle.mParams.mData[target] = v;
    return machine.Push(&v, 1);
}

unsigned char FLt::GetReturnSize(int, unsigned char const*) { return 1; }
bool FLt::Process(TParticleState&, TParticleMachineState& machine) {
    return Comparison(machine, [](float a, float b) { return a < b; });
}

unsigned char FLe::GetReturnSize(int, unsigned char const*) { return 1; }
bool FLe::Process(TParticleState&, TParticleMachineState& machine) {
    return Comparison(machine, [](float a, float b) { return a <= b; });
}

unsigned char FRange::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FRange::Process(TParticleState&, TParticleMachineState& machine) {
    if (machine.mArgCount != 2 || machine.ArgSize(1) != machine.ArgSize(0)) return false;
    unsigned n = Clamped(machine.ArgSize(0));
    float const* a = machine.Arg(0);
    float const* b = machine.Arg(1);
    float r[kMaxValue];
    // Draws anew for each component, so a vector result can fall anywhere in the box between the
    // two corners, not just on the line joining them. A draw of 0.25 between 10 and 20 gives 12.5.
    for (unsigned i = 0; i < n; ++i) {
        float u = Random().RandFloat();
        r[i] = a[i] + u * (b[i] - a[i]);
    }
    return machine.Push(r, static_cast<unsigned char>(n));
}

// Reports the first operand's size, while Process pushes the picked operand with its own;
// alternatives of equal size keep the two in agreement.
unsigned char FPick::GetReturnSize(int count, unsigned char const* sizes) { return FirstSize(count, sizes); }
bool FPick::Process(TParticleState&, TParticleMachineState& machine) {
    // Without operands there is nothing to pick.
    if (machine.mArgCount == 0) return false;
    int k = Random().RandRange(0, machine.mArgCount - 1);
    // Goes straight from the operand's slot without the 4-float buffer, so longer operands are
    // passed whole; Push copes with the overlap.
    return machine.Push(machine.Arg(k), machine.ArgSize(k));
}

// Operand 0 is the time, so the first value, operand 1, decides the size.
unsigned char FFade::GetReturnSize(int count, unsigned char const* sizes) {
    return count > 1 && sizes ? sizes[1] : 0;
}
// Operands run t, value, duration, value, duration and so on. With 150, 0, 100, 1, 200, 0 the
// first duration is used up, leaving t at 50 and k at 3; a quarter of the way from 1 to 0 gives
// 0.75.
bool FFade::Process(TParticleState&, TParticleMachineState& machine) {
    unsigned count = machine.mArgCount;
    // t and at least one value.
    if (count < 2) return false;
    float t = machine.Arg(0)[0];
    if (t < 0) t = 0;
    unsigned n = Clamped(machine.ArgSize(1));
    unsigned k = 1;
    float d = 0;
    if (count > 2) {
        d = machine.Arg(2)[0];
        // Stopping here means d is above t, so the division below never sees a zero duration: a
        // duration of 0 is stepped over as already past.
        while (d <= t) {
            t -= d;
            k += 2;
            // No duration follows, so k is either the last value or one past a closing duration.
            if (k + 1 >= count) break;
            d = machine.Arg(k + 1)[0];
        }
    }
    // A list that ends with a duration holds its last value once that duration has passed.
    if (k >= count) k -= 2;
    // No value follows to blend towards, so this one is held. A call with just t and one value
    // also ends here.
    if (k + 2 >= count) return machine.Push(machine.Arg(k), static_cast<unsigned char>(n));
    float const* from = machine.Arg(k);
    float const* to = machine.Arg(k + 2);
    float r[kMaxValue];
    for (unsigned i = 0; i < n; ++i) r[i] = from[i] + (to[i] - from[i]) * (t / d);
    return machine.Push(r, static_cast<unsigned char>(n));
}

unsigned char F2dRadius::GetReturnSize(int, unsigned char const*) { return 2; }
// Picks a random point on the circle of the given radius, not inside it. A draw of 0.25 with
// radius 10 makes a quarter turn, about (0, 10).
bool F2dRadius::Process(TParticleState&, TParticleMachineState& machine) {
    if (machine.mArgCount == 0 || machine.ArgSize(0) != 1) return false;
    if (machine.mArgCount == 2 && machine.ArgSize(1) != 2) return false;
    float r = machine.Arg(0)[0];
    float u = Random().RandFloat();
    float angle = (u + u) * 3.1415927f;
    float v[2] = {static_cast<float>(std::cos(static_cast<double>(angle)) * r),
                  static_cast<float>(std::sin(static_cast<double>(angle)) * r)};
    return machine.Push(v, 2);
}

unsigned char F2dRotation::GetReturnSize(int, unsigned char const*) { return 2; }
// Turns an angle in radians into a unit direction: 0 gives (1, 0).
bool F2dRotation::Process(TParticleState&, TParticleMachineState& machine) {
    if (machine.mArgCount == 0 || machine.ArgSize(0) != 1) return false;
    float a = machine.Arg(0)[0];
    float v[2] = {std::cos(a), std::sin(a)};
    return machine.Push(v, 2);
}
