// The particle system object: its script, its particle storage and the running of its programs.
#include "particles/luaparticlesystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "media/assetmap.h"
#include "foundation/debug.h"
#include "files/file.h"
#include "particles/particlecollection.h"
#include "particles/particlelibrary.h"
#include "particles/particleoperations.h"
#include "particles/particlerenderer2d.h"
#include "foundation/platformbase.h"
#include "foundation/random.h"
#include "graphics/renderer.h"
#include "lua/script.h"
#include "lua/scriptcode.h"
#include "graphics/texture.h"

// Runs a particle system described in Lua. Init executes the description, whose calls to the
// native globals lay out the particle's members, reserve slots and fill two compiled programs.
// Update calls the script's step function and then runs the step program over the live particles;
// CreateParticles runs the spawn program on each new row. Members have to be allocated before
// SetNumParticles fixes the row size, and slots must exist before anything can spawn. The random
// generator is shared by the systems, and so is the Lua script when one script is configured, with
// gSharedBound telling its globals which system to serve.
TFailure TLuaParticleSystem::mDefaultFailureHandler;
TFailure* TLuaParticleSystem::mFailureHandler = &TLuaParticleSystem::mDefaultFailureHandler;
TScript* TLuaParticleSystem::gScript = nullptr;
int TLuaParticleSystem::gScriptUseCount = 0;
int TLuaParticleSystem::gUpdateCount = 0;

void TFailure::Failure(char const* message, int line, char const* file) {
    WriteDbg("%s(%d): %s", file, line, message);
}
void TFailure::Status(char const* message) { WriteDbg("%s", message); }

namespace {

TRandom* gRandom = nullptr;
// Counts living systems: the first creates the generator and the last deletes it.
int gRandomCount = 0;

// In a shared script the globals call the system whose script, description or step runs now.
TLuaParticleSystem* gSharedBound = nullptr;

// The texture or animation of that name, loaded through a temporary asset map (which probes the
// standard extensions and picks the loader by kind); the caller keeps its own reference.
std::shared_ptr<TTexture> FindAssetTexture(str const& name) {
    if (name.empty()) return nullptr;
    TAssetMap map;
    map.AddAsset(name, nullptr, true);
    return map.QueryAsset(name) ? map.GetTexture(name) : nullptr;
}
TLuaParticleSystem::TTextureFinder gTextureFinder = &FindAssetTexture;

char const kUnboundMessage[] = "Particle script function %s called with no particle system";

// The closure holds the address of a pointer, not the system itself, so changing that pointer
// redirects the bound globals at once. Null is reported here, and callers then do nothing or
// return a neutral result.
TLuaParticleSystem* BoundSystem(lua_State* L, char const* name) {
    auto** cell = static_cast<TLuaParticleSystem**>(lua_touserdata(L, lua_upvalueindex(1)));
    TLuaParticleSystem* system = cell ? *cell : nullptr;
    if (!system) WriteDbg(kUnboundMessage, name);
    return system;
}

// Lua keeps the bare address of the cell and does not own it, so the cell must outlive the
// closure's last call.
void SetGlobalClosure(lua_State* L, char const* name, lua_CFunction function, TLuaParticleSystem** cell) {
    lua_pushlightuserdata(L, cell);
    lua_pushcclosure(L, function, 1);
    lua_setglobal(L, name);
}

float NumberArg(lua_State* L, int i) { return static_cast<float>(lua_tonumber(L, i)); }
// Never returns null. The text belongs to Lua and is good while the argument stays on the stack.
char const* NameArg(lua_State* L, int i) {
    char const* text = lua_isstring(L, i) ? lua_tostring(L, i) : nullptr;
    return text ? text : "";
}

int LuaSetRendererOption1(lua_State* L) {
    if (auto* s = BoundSystem(L, "SetRendererOption1")) s->SetRendererOption1(NameArg(L, 1), NumberArg(L, 2));
    return 0;
}
int LuaSetRendererOption2(lua_State* L) {
    if (auto* s = BoundSystem(L, "SetRendererOption2"))
        s->SetRendererOption2(NameArg(L, 1), NumberArg(L, 2), NumberArg(L, 3));
    return 0;
}
int LuaSetRendererOption3(lua_State* L) {
    if (auto* s = BoundSystem(L, "SetRendererOption3"))
        s->SetRendererOption3(NameArg(L, 1), NumberArg(L, 2), NumberArg(L, 3), NumberArg(L, 4));
    return 0;
}
int LuaSetRendererOption4(lua_State* L) {
    if (auto* s = BoundSystem(L, "SetRendererOption4"))
        s->SetRendererOption4(NameArg(L, 1), NumberArg(L, 2), NumberArg(L, 3), NumberArg(L, 4), NumberArg(L, 5));
    return 0;
}
// Lua numbers are doubles, and casting one outside the range of int is undefined, so the ends are
// clamped first. 3000000000 gives 2147483647, -2.7 gives -2 and NaN gives 0.
int IntegerArg(lua_State* L, int i) {
    double n = lua_tonumber(L, i);
    if (!(n == n)) return 0;
    if (n >= 2147483647.0) return 2147483647;
    if (n <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(n);
}
int LuaSetNumParticles(lua_State* L) {
    if (auto* s = BoundSystem(L, "SetNumParticles")) s->SetNumParticles(IntegerArg(L, 1));
    return 0;
}
int LuaSetTexture(lua_State* L) {
    if (auto* s = BoundSystem(L, "_SetTexture")) s->SetTexture(NameArg(L, 1));
    return 0;
}
int LuaCreateParticles(lua_State* L) {
    if (auto* s = BoundSystem(L, "CreateParticles")) s->CreateParticles(NumberArg(L, 1));
    return 0;
}
int LuaAllocate(lua_State* L);
int LuaCompileParam(lua_State* L) {
    auto* s = BoundSystem(L, "CompileParam");
    return s ? s->CompileParam(L) : 0;
}
int LuaGetParticleCount(lua_State* L) {
    auto* s = BoundSystem(L, "GetParticleCount");
    // An unbound call still returns a number, so arithmetic in the script does not meet a nil.
    lua_pushnumber(L, s ? s->GetParticleCount() : 0);
    return 1;
}
int LuaAccumulateInitStream(lua_State* L) {
    if (auto* s = BoundSystem(L, "AccumulateInitStream")) s->AccumulateInitStream();
    return 0;
}
int LuaAccumulateAnimStream(lua_State* L) {
    if (auto* s = BoundSystem(L, "AccumulateAnimStream")) s->AccumulateAnimStream();
    return 0;
}
int LuaDone(lua_State* L) {
    if (auto* s = BoundSystem(L, "Done")) s->SetDone();
    return 0;
}
// Needs no bound system, since the generator is common to them; both bounds go through IntegerArg.
int LuaRandomRange(lua_State* L) {
    lua_pushnumber(L, TLuaParticleSystem::GetRandom()->RandRange(IntegerArg(L, 1), IntegerArg(L, 2)));
    return 1;
}
int LuaRandomFloat(lua_State* L) {
    lua_pushnumber(L, TLuaParticleSystem::GetRandom()->RandFloat());
    return 1;
}

// A member as Lua sees it: a box holding the packed member, with the metatable ParticleMemberMT.
void PushMember(lua_State* L, ParticleMember member) {
    // The pointer in the box is the 32-bit member word itself, not an address, and must not be
    // dereferenced. CompileParam and GetParticleMemberParts unpack it the same way.
    lua_newuserdatabox(L, reinterpret_cast<void*>(static_cast<uintptr_t>(member.mWord)));
    lua_getglobal(L, "ParticleMemberMT");
    // Both branches leave the box on top of the stack, where the callers expect it.
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

int LuaAllocate(lua_State* L) {
    auto* s = BoundSystem(L, "Allocate");
    if (!s) return 0;
    double n = lua_tonumber(L, 1);
    // NaN and values beyond the range of int become 0 before the cast, which would otherwise be
    // undefined.
    int size = n == n && n < 2147483647.0 && n > -2147483647.0 ? static_cast<int>(n) : 0;
    PushMember(L, s->Allocate(static_cast<unsigned char>(size & 0xff)));
    return 1;
}

}  // namespace

// An instruction's size pointer may aim at its own inline array. Copying that pointer unchanged
// would leave the copy reading the source's array, which may be gone once a program vector grows.
// It is therefore aimed at the copy's own array, while a pointer into the shared pool is copied as
// it is.
TLuaParticleSystem::PInstruction& TLuaParticleSystem::PInstruction::operator=(PInstruction const& other) {
    mOperation = other.mOperation;
    std::memcpy(mSizes, other.mSizes, sizeof(mSizes));
    mCount = other.mCount;
    mArgSizes = other.mArgSizes == other.mSizes ? mSizes : other.mArgSizes;
    return *this;
}

// Null restores the default lookup through a temporary asset map. The finder is shared by all
// systems.
void TLuaParticleSystem::SetTextureFinder(TTextureFinder finder) { gTextureFinder = finder ? finder : &FindAssetTexture; }

TRandom* TLuaParticleSystem::GetRandom() {
    // Operations run without a system (tests, tools) still get a generator.
    static TRandom sFallback;
    return gRandom ? gRandom : &sFallback;
}

bool TLuaParticleSystem::SharedScriptEnabled() {
    return TPlatformBase::GetConfig("lpsonescript", "").to_int() != 0;
}

// A null renderer makes the system create a 2D one and own it; a given one stays the caller's. The
// collection and the shared flag have to be set before NewScript, which uses both.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer) : mRenderer(renderer) {
    if (!mRenderer) {
        mRenderer = new T2dParticleRenderer();
        mOwnsRenderer = true;
    }
    mCollection = new TParticleCollection();
    if (!gRandom) {
        gRandom = new TRandom();
        long words[4];
        TPlatformBase::GenerateGUID(words);
        unsigned long seed[4];
        // Goes through 32 bits so that a negative word is not sign-extended where long has 64
        // bits: -1 becomes 4294967295 on either size.
        for (int i = 0; i < 4; ++i) seed[i] = static_cast<unsigned long>(static_cast<uint32_t>(words[i]));
        gRandom->SeedArray(seed, 4);
    }
    ++gRandomCount;
    mShared = SharedScriptEnabled();
    // The counter is not lowered when a system goes, so a new system cannot take the UpdateN name
    // of one still alive.
    if (mShared) mUpdateIndex = gUpdateCount++;
    NewScript();
}

TLuaParticleSystem::~TLuaParticleSystem() {
    if (--gRandomCount == 0) {
        delete gRandom;
        gRandom = nullptr;
    }
    if (mShared && gScript && mScript == gScript) {
        // The shared script may live on, so its globals must not keep pointing at this system.
        if (gSharedBound == this) gSharedBound = nullptr;
        if (--gScriptUseCount == 0) {
            delete gScript;
            gScript = nullptr;
        } else {
            // Drops this system's step function from the script the others still use, so that Lua
            // can reclaim it.
            mScript->DoLuaString(str::getFormatted("Update%d=nil", mUpdateIndex));
            // A threshold of zero makes Lua collect at once instead of waiting for more
            // allocations.
            lua_setgcthreshold(mScript->GetState(), 0);
            lua_setgcthreshold(mScript->GetState(), 20);
        }
    } else {
        delete mScript;
    }
    mScript = nullptr;
    // The collection borrows the particle buffer: it goes first.
    delete mCollection;
    delete[] mParticleBuffer;
    if (mOwnsRenderer) delete mRenderer;
}

// Builds an interpreter with the math library and the globals that need no system. The shared
// script is spared by the delete, because other systems may be using it.
void TLuaParticleSystem::CreateScript() {
    if (mScript && !(mShared && mScript == gScript)) delete mScript;
    mScript = new TScript(nullptr);
    lua_State* L = mScript->GetState();
    lua_pushcfunction(L, luaopen_math);
    lua_pushstring(L, LUA_MATHLIBNAME);
    lua_call(L, 1, 0);
    // PushMember looks this table up by name, and boxes made while it is missing get no metatable.
    lua_newtable(L);
    lua_setglobal(L, "ParticleMemberMT");
    lua_register(L, "RandomRange", &LuaRandomRange);
    lua_register(L, "RandomFloat", &LuaRandomFloat);
    if (mShared) {
        // Counts the creating system as the first user; systems that join later are counted in
        // NewScript.
        ++gScriptUseCount;
        gScript = mScript;
    }
}

// Returns the system to an empty state and prepares a script for a description. Compiled programs,
// data sources and particle storage go first, then the script is created or joined, then
// operations and globals are registered, and last the Lua start-up code runs.
void TLuaParticleSystem::NewScript() {
    // The pool can be refilled from the start because the programs whose instructions point into
    // it are cleared along with it.
    mArgPoolIndex = 0;
    mPendingProgram.clear();
    mStepProgram.clear();
    mSpawnProgram.clear();
    mPendingBroken = false;
    mDataSources.clear();
    mMemberSizes.clear();
    // The collection borrows rows from the buffer, so it lets go of them before the buffer is
    // deleted.
    mCollection->Reset();
    delete[] mParticleBuffer;
    mParticleBuffer = nullptr;
    mSlotFloats = 0;

    bool created = false;
    if (mShared && gScript) {
        // A system already on the shared script is not counted again, or the script would outlive
        // its last user.
        if (mScript != gScript) {
            ++gScriptUseCount;
            mScript = gScript;
        }
    } else {
        CreateScript();
        created = true;
    }

    mFactories.clear();
    // These operations get no Lua function of their own; they are found by the name in a node's
    // cmd field.
    mFactories["assign"] = &FAssignDynamicCreate;
    mFactories["lt"] = &FLtDynamicCreate;
    mFactories["le"] = &FLeDynamicCreate;
    mFactories["add"] = &FAddDynamicCreate;
    mFactories["unm"] = &FUnmDynamicCreate;
    mFactories["mul"] = &FMulDynamicCreate;
    mFactories["div"] = &FDivDynamicCreate;
    mFactories["sub"] = &FSubDynamicCreate;
    mFactories["index"] = &FIndexDynamicCreate;
    mFactories["vindex"] = &FVIndexDynamicCreate;
    mFactories["newindex"] = &FNewIndexDynamicCreate;

    // Registration runs Lua code, so it has to follow the creation of the script.
    RegisterFunction("fTimeScale", &FTimeScaleDynamicCreate);
    RegisterFunction("fAge", &FAgeDynamicCreate);
    RegisterFunction("fPick", &FPickDynamicCreate);
    RegisterFunction("fFade", &FFadeDynamicCreate);
    RegisterFunction("fOpenCycle", &FOpenCycleDynamicCreate);
    RegisterFunction("fClosedCycle", &FClosedCycleDynamicCreate);
    RegisterFunction("fAlpha", &FAlphaDynamicCreate);
    RegisterFunction("fDebug", &FDebugDynamicCreate);
    RegisterFunction("fDistance", &FDistanceDynamicCreate);
    RegisterFunction("f2dRadius", &F2dRadiusDynamicCreate);
    RegisterFunction("f2dRotation", &F2dRotationDynamicCreate);
    RegisterFunction("fVec", &FVecDynamicCreate);
    RegisterFunction("fRange", &FRangeDynamicCreate);
    RegisterFunction("fExpire", &FExpireDynamicCreate);
    // The same factories as lt and le, under names a description can call.
    RegisterFunction("fLess", &FLtDynamicCreate);
    RegisterFunction("fLessEqual", &FLeDynamicCreate);

    // The native globals have to exist before the library and the renderer's string run, since
    // either may call them.
    BindNativeGlobals();
    // A joined shared script has already run the library, so it runs just for a new one.
    if (created) RunNamedChunk(kParticleLibrarySource, "particles.lua");
    // The first member allocated from the renderer's string on starts at float 0 of the row.
    mFloatsPerParticle = 0;
    RunNamedChunk(mRenderer->GetLuaInitString(), "TLuaParticleSystem ParticleRenderer init string");
}

void TLuaParticleSystem::BindNativeGlobals() {
    lua_State* L = mScript->GetState();
    // With a private script the globals read this system's own cell; with the shared one they read
    // gSharedBound, which is switched before each description and step.
    TLuaParticleSystem** cell = &mBinding;
    if (mShared) {
        gSharedBound = this;
        cell = &gSharedBound;
    }
    SetGlobalClosure(L, "SetRendererOption1", &LuaSetRendererOption1, cell);
    SetGlobalClosure(L, "SetRendererOption2", &LuaSetRendererOption2, cell);
    SetGlobalClosure(L, "SetRendererOption3", &LuaSetRendererOption3, cell);
    SetGlobalClosure(L, "SetRendererOption4", &LuaSetRendererOption4, cell);
    SetGlobalClosure(L, "SetNumParticles", &LuaSetNumParticles, cell);
    SetGlobalClosure(L, "_SetTexture", &LuaSetTexture, cell);
    SetGlobalClosure(L, "CreateParticles", &LuaCreateParticles, cell);
    SetGlobalClosure(L, "Allocate", &LuaAllocate, cell);
    SetGlobalClosure(L, "CompileParam", &LuaCompileParam, cell);
    // Registered without a cell, because it unpacks its argument and touches no system.
    lua_register(L, "GetParticleMemberParts", &TLuaParticleSystem::GetParticleMemberParts);
    SetGlobalClosure(L, "GetParticleCount", &LuaGetParticleCount, cell);
    SetGlobalClosure(L, "AccumulateInitStream", &LuaAccumulateInitStream, cell);
    SetGlobalClosure(L, "AccumulateAnimStream", &LuaAccumulateAnimStream, cell);
    SetGlobalClosure(L, "Done", &LuaDone, cell);
}

void TLuaParticleSystem::BindStepGlobals() {
    if (mShared) gSharedBound = this;
}

// Restores the stack height, so results or an error message left by the chunk do not pile up. The
// name is what Lua shows in messages about the chunk.
void TLuaParticleSystem::RunNamedChunk(str const& source, char const* name) {
    lua_State* L = mScript->GetState();
    int top = lua_gettop(L);
    lua_dobuffer(L, source.c_str(), source.length(), name);
    lua_settop(L, top);
}

// Text containing ".lua" anywhere is taken as a file path, and other text as Lua source. False
// means that the file does not exist or its code could not be loaded; the outcome of running the
// text is not reflected.
bool TLuaParticleSystem::Init(str description) {
    mSpawnAccumulator = 0;
    BindStepGlobals();
    if (description.find(".lua") != str::npos) {
        if (!TFile::Exists(description)) return false;
        unsigned slash = description.find('/', str::kFindBackwards);
        // "fx/smoke/a.lua" gives "fx/smoke/", and a path without a slash gives an empty folder. It
        // is set before the script runs because SetTexture falls back on it.
        mFolder = slash == str::npos ? str() : description.substr(0, static_cast<int>(slash) + 1);
        std::shared_ptr<TScriptCode> code =
            TScriptCode::Get(description, mFolder + "?;assets/?;assets/fx/?", nullptr);
        if (!code) return false;
        mCode = code;
        mScript->DoLuaString(str(code->GetData(), static_cast<unsigned long>(code->GetLength())), code->GetLength());
    } else {
        mFolder = str();
        mScript->DoLuaString(description);
    }
    // The next description run in the shared script overwrites the global Update, so this system
    // keeps its function under its own name, for example Update3.
    if (mShared) mScript->DoLuaString(str::getFormatted("Update%d=Update", mUpdateIndex));
    mDone = false;
    return true;
}

// Prepares the step call for one step length. For 16 ms the text is "Update(0.016000);", or
// "Update3(0.016000);" in a shared script with index 3.
void TLuaParticleSystem::MakeStepCall(int ms) {
    float seconds = static_cast<float>(ms) / 1000.0f;
    mStepFunction = mShared ? str::getFormatted("Update%d", mUpdateIndex) : str("Update");
    mStepCall = str::getFormatted("%s(%f);", mStepFunction.c_str(), seconds);
    // The number is read back from the text, as Lua reads the text's: the seconds to six decimals.
    mStepSeconds = std::strtod(mStepCall.c_str() + mStepFunction.length() + 1, nullptr);
    mStepCallMs = ms;
    mStepCallMade = true;
}

void TLuaParticleSystem::Update(int ms) {
    // The text is rebuilt just when the step length changes, which spares the formatting at a
    // steady rate.
    if (!mStepCallMade || ms != mStepCallMs) MakeStepCall(ms);
    // Another system may have run since, and the script's native calls must reach this one.
    if (mShared) BindStepGlobals();
    // The call without compiling its text each step; the text is what a failure names.
    mScript->CallGlobal(mStepFunction.c_str(), mStepSeconds, mStepCall);
    // Runs after the script, so particles the script has just created take part in this step too.
    ProcessParticles(ms);
}

void TLuaParticleSystem::Draw(TVec3 const& position) {
    if (mCollection->GetCount() == 0) return;
    mRenderer->Draw(position, mOpacity, mCollection->GetLive(), mCollection->GetSlotCount());
}

// Gives a value from outside the particle a Lua name. Sources get negative bases, -1 for the first
// and -2 for the second, which keeps them apart from row offsets starting at 0. The pointer is
// stored without being deleted here, so the source must stay alive while programs can read it. A
// null source still takes a number, with size 0.
int TLuaParticleSystem::RegisterDataSource(str const& name, TParticleFunction* source) {
    mDataSources.push_back(source);
    unsigned char size = source ? source->GetReturnSize(0, nullptr) : 0;
    int base = -static_cast<int>(mDataSources.size());
    lua_State* L = mScript->GetState();
    PushMember(L, ParticleMember(base, size));
    lua_setglobal(L, name.c_str());
    if (source) source->SetName(name);
    return base;
}

// Takes the positive count, so base -1 is looked up as k = 1; anything out of range gives null.
TParticleFunction* TLuaParticleSystem::GetDataSource(int k) const {
    if (k < 1 || static_cast<size_t>(k) > mDataSources.size()) return nullptr;
    return mDataSources[static_cast<size_t>(k) - 1];
}

unsigned TLuaParticleSystem::GetParticleCount() const { return static_cast<unsigned>(mCollection->GetCount()); }

// Replaces the particle storage, discarding the rows there were. The row size is fixed here from
// the members allocated so far, which is why Allocate has to come first. A negative count is
// treated as 0.
void TLuaParticleSystem::SetNumParticles(int count) {
    delete[] mParticleBuffer;
    mParticleBuffer = nullptr;
    if (count < 0) count = 0;
    mSlotFloats = mFloatsPerParticle;
    // Rows are cleared when a particle is spawned into them.
    mParticleBuffer = new (std::nothrow) float[static_cast<size_t>(count) * mSlotFloats + 1];
    if (!mParticleBuffer) {
        WriteDbg("SetNumParticles: no memory for %d particles of %d floats; the system has no slots", count,
                 mSlotFloats);
        // The old buffer is already deleted, so the collection must forget its rows before
        // returning.
        mCollection->Reset();
        return;
    }
    mCollection->InitNumParticles(count, mSlotFloats, mParticleBuffer);
}

// Hands out the next floats of the particle row and records the size for the offset table. A
// refused member has size 0 and leaves the layout unchanged.
ParticleMember TLuaParticleSystem::Allocate(unsigned char size) {
    // The sum is an int, so it cannot wrap before the test: 250 + 5 is accepted and 250 + 6
    // refused.
    if (mFloatsPerParticle + size > 255) {
        WriteDbg("Allocate: a particle holds at most 255 floats; member of %d floats refused", size);
        return ParticleMember(mFloatsPerParticle, 0);
    }
    if (mCollection->GetSlotCount() > 0)
        WriteDbg("Allocate: member allocated after SetNumParticles lies outside the particle slots");
    ParticleMember member(mFloatsPerParticle, size);
    mFloatsPerParticle = static_cast<unsigned char>(mFloatsPerParticle + size);
    mMemberSizes.push_back(size);
    return member;
}

// Returns two results, base and size; the base is negative for a data source.
int TLuaParticleSystem::GetParticleMemberParts(lua_State* L) {
    ParticleMember member;
    member.mWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_unboxpointer(L, 1)));
    lua_pushnumber(L, member.Base());
    lua_pushnumber(L, member.Size());
    return 2;
}

void TLuaParticleSystem::SetTexture(str const& name) {
    std::shared_ptr<TTexture> texture = gTextureFinder(name);
    // The second try is relative to the description's folder. If both fail, the renderer is not
    // touched.
    if (!texture) texture = gTextureFinder(mFolder + name);
    if (texture)
        mRenderer->SetTexture(texture);
    else
        WriteDbg("Texture asset not found: %s", name.c_str());
}

void TLuaParticleSystem::SetRendererOption1(char const* name, float a) { SetRendererOption4(name, a, 0, 0, 0); }
void TLuaParticleSystem::SetRendererOption2(char const* name, float a, float b) {
    SetRendererOption4(name, a, b, 0, 0);
}
void TLuaParticleSystem::SetRendererOption3(char const* name, float a, float b, float c) {
    SetRendererOption4(name, a, b, c, 0);
}
// The forms with fewer values end here with zeros in the unused places. The array lives just for
// this call.
void TLuaParticleSystem::SetRendererOption4(char const* name, float a, float b, float c, float d) {
    float const values[4] = {a, b, c, d};
    mRenderer->SetRendererOption(name, values);
}

// Sets up what is the same for a whole run over particles; the callers then change just mData for
// each row. The state points into mMemberSizes, so no member may be allocated while it is in use.
void TLuaParticleSystem::PrepareParticleState(TParticleState& particle, uint32_t elapsed) const {
    TParamSet& set = particle.mParams;
    set.mSizes = const_cast<unsigned char*>(mMemberSizes.data());
    unsigned members = static_cast<unsigned>(std::min<size_t>(mMemberSizes.size(), TParamSet::kMaxSlots));
    set.mOffsets[0] = 0;
    // Running sum of the sizes: members of 2, 4 and 1 floats give the offsets 0, 2, 6 and 7, the
    // last being the end.
    for (unsigned i = 0; i < members; ++i) set.mOffsets[i + 1] = set.mOffsets[i] + mMemberSizes[i];
    set.mCount = members;
    set.mCapacity = members;
    particle.mElapsed = elapsed;
    // Members allocated after SetNumParticles lie beyond the row, so the count stops at the row's
    // real size.
    particle.mFloatCount = std::min<uint32_t>(mFloatsPerParticle, static_cast<uint32_t>(mSlotFloats));
}

// Executes one program for one particle on an operand stack that starts empty. An operation
// returning false ends the program for this particle.
void TLuaParticleSystem::RunProgram(TProgram const& program, TParticleState& particle,
                                    TParticleMachineState& machine) {
    machine.mBase = 0;
    machine.mTop = 0;
    machine.mArgCount = 0;
    // The same state serves one particle after another, so a flag cleared by an expired one must
    // not carry over.
    particle.mAlive = true;
    for (PInstruction const& instruction : program) {
        if (instruction.mCount <= machine.mTop) {
            // Points the base at the first operand: with 3 values on the stack and 2 operands it
            // becomes 1.
            machine.mBase = static_cast<uint8_t>(machine.mTop - instruction.mCount);
            machine.mArgCount = instruction.mCount;
        }
        if (!instruction.mOperation->Process(particle, machine)) break;
        // The new top is wherever the operation left mBase, so a result stays on the stack when
        // mBase ends up past it.
        machine.mTop = machine.mBase;
    }
}

// Called after the loop over particles and limited to one message per system, so a faulty program
// does not fill the log every step.
void TLuaParticleSystem::ReportStackOverflow(TParticleMachineState const& machine) {
    if (!machine.mOverflow || mOverflowReported) return;
    mOverflowReported = true;
    WriteDbg("Particle program needs more than the machine's stack of %u values; its run stops there",
             TParamSet::kMaxSlots);
}

// Adds a possibly fractional number of particles, carrying the remainder in the accumulator.
// Before there are slots it returns without adding anything.
void TLuaParticleSystem::CreateParticles(float count) {
    if (mCollection->GetSlotCount() == 0) return;
    mSpawnAccumulator += count;
    TParticleStack stack;
    TParticleMachineState machine(this, &stack);
    TParticleState particle;
    PrepareParticleState(particle, 0);
    float const* prototype = mRenderer->GetPrototypeParticle();
    unsigned prototypeSize = std::min<unsigned>(mRenderer->GetPrototypeParticleSize(), mSlotFloats);
    // Any positive remainder spawns a particle and goes below zero. Starting from 0 with 0.25 a
    // call, the first call spawns and leaves -0.75, the next three reach 0 without spawning, and
    // the fifth spawns again.
    while (mSpawnAccumulator > 0) {
        mSpawnAccumulator -= 1;
        float* row = mCollection->Spawn();
        // No row means that the collection has no free slot, so the loop ends early.
        if (!row) break;
        // A row may hold the values of an expired particle. It is zeroed, then given the
        // renderer's starting values, and then changed by the spawn program, which therefore has
        // the last word.
        std::memset(row, 0, static_cast<size_t>(mSlotFloats) * sizeof(float));
        std::memcpy(row, prototype, prototypeSize * sizeof(float));
        particle.mParams.mData = row;
        RunProgram(mSpawnProgram, particle, machine);
    }
    ReportStackOverflow(machine);
}

void TLuaParticleSystem::ProcessParticles(int ms) {
    if (mCollection->GetCount() == 0) return;
    TParticleStack stack;
    TParticleMachineState machine(this, &stack);
    TParticleState particle;
    // A negative step counts as 0; cast to unsigned it would become an enormous elapsed time.
    PrepareParticleState(particle, static_cast<uint32_t>(ms < 0 ? 0 : ms));
    auto& live = mCollection->GetLive();
    for (auto it = live.begin(); it != live.end();) {
        particle.mParams.mData = *it;
        RunProgram(mStepProgram, particle, machine);
        // Expire returns the iterator to go on from, because the one passed in can no longer be
        // advanced.
        it = particle.mAlive ? std::next(it) : mCollection->Expire(it);
    }
    ReportStackOverflow(machine);
}
