// TLuaParticleSystem: one particle effect. A description written in Lua runs once in the
// system's script: it lays out the particle's members, compiles the spawn and per-step programs
// of the particle machine and sets the texture, blend mode and slot count. The owner then steps
// the effect with Update and draws it with Draw until the script calls Done.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "lua/luacompat.h"
#include "particles/particlefunction.h"
#include "particles/particlemachine.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TParticleCollection;
class TParticleRenderer;
class TRandom;
class TScript;
class TScriptCode;
class TTexture;

class TLuaParticleSystem {
public:
    // One compiled instruction: an operation and, while it is compiled, its operands' sizes.
    struct PInstruction {
        std::shared_ptr<TParticleFunction> mOperation;
        unsigned char* mArgSizes;  // mSizes, or a run of the system's argument-size pool
        unsigned char mSizes[3] = {0, 0, 0};
        unsigned char mCount = 0;

        PInstruction() : mArgSizes(mSizes) {}
        PInstruction(PInstruction const& other) { *this = other; }
        PInstruction& operator=(PInstruction const& other);
    };
    using TProgram = std::vector<PInstruction>;

    // Finds a texture by resource name; the system's SetTexture goes through it. The default
    // loads the name through a temporary TAssetMap (null restores it).
    using TTextureFinder = std::shared_ptr<TTexture> (*)(str const& name);
    static void SetTextureFinder(TTextureFinder finder);

    // A null renderer means a T2dParticleRenderer of the system's own.
    explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
    virtual ~TLuaParticleSystem();
    TLuaParticleSystem(TLuaParticleSystem const&) = delete;
    TLuaParticleSystem& operator=(TLuaParticleSystem const&) = delete;

    // A description: a resource name containing ".lua", or else Lua source. False when the file
    // does not exist or cannot be compiled.
    virtual bool Init(str description);
    // One step of ms milliseconds: the script's Update, then the per-step program.
    virtual void Update(int ms);
    // Draws the live particles offset by the position (inside 2-D drawing).
    void Draw(TVec3 const& position);

    // Registers an owner's data source under a Lua global name; returns its member base (-1,
    // -2, ...). The source must outlive the system or the next NewScript.
    int RegisterDataSource(str const& name, TParticleFunction* source);
    // Discards description, programs, members, data sources and particles; a fresh script.
    void NewScript();

    bool IsDone() const { return mDone; }
    void SetDone() { mDone = true; }
    unsigned GetParticleCount() const;
    void SetNumParticles(int count);
    void CreateParticles(float count);
    void ProcessParticles(int ms);
    void SetTexture(str const& name);
    void SetRendererOption1(char const* name, float a);
    void SetRendererOption2(char const* name, float a, float b);
    void SetRendererOption3(char const* name, float a, float b, float c);
    void SetRendererOption4(char const* name, float a, float b, float c, float d);
    ParticleMember Allocate(unsigned char size);

    // The compiler (Lua entry points take the state and return their result count).
    void RegisterFunction(str const& name, TParticleFunctionFactory factory);
    std::shared_ptr<TParticleFunction> GetParticleFunction(str const& name);
    int CompileParam(lua_State* L);
    void AccumulateInitStream();
    void AccumulateAnimStream();
    static int GetParticleMemberParts(lua_State* L);

    // Runs a program on one particle.
    static void RunProgram(TProgram const& program, TParticleState& particle, TParticleMachineState& machine);

    // Data source k (from 1), or null.
    TParticleFunction* GetDataSource(int k) const;
    TScript* GetScript() const { return mScript; }
    TParticleRenderer* GetRenderer() const { return mRenderer; }
    TParticleCollection* GetCollection() const { return mCollection; }
    TProgram const& GetSpawnProgram() const { return mSpawnProgram; }
    TProgram const& GetStepProgram() const { return mStepProgram; }
    TProgram const& GetPendingProgram() const { return mPendingProgram; }
    unsigned char GetFloatsPerParticle() const { return mFloatsPerParticle; }
    str const& GetFolder() const { return mFolder; }
    int GetUpdateIndex() const { return mUpdateIndex; }
    float GetSpawnAccumulator() const { return mSpawnAccumulator; }
    unsigned char GetArgumentPoolIndex() const { return mArgPoolIndex; }

    // The generator shared by every particle system and random operation.
    static TRandom* GetRandom();

    static TFailure* mFailureHandler;
    static TFailure mDefaultFailureHandler;
    static TScript* gScript;
    static int gScriptUseCount;
    static int gUpdateCount;

private:
    static bool SharedScriptEnabled();
    void CreateScript();
    void BindNativeGlobals();
    void BindStepGlobals();
    void MakeStepCall(int ms);
    void RunNamedChunk(str const& source, char const* name);
    void PrepareParticleState(TParticleState& particle, uint32_t elapsed) const;
    void CompileConstant(lua_State* L, int index, int count);
    int CompileNode(lua_State* L, int index, int count, bool fromParams);
    void AppendPending(PInstruction const& instruction);
    void MovePending(TProgram& program);
    void ReportStackOverflow(TParticleMachineState const& machine);

    bool mOwnsRenderer = false;
    TParticleRenderer* mRenderer = nullptr;
    TParticleCollection* mCollection = nullptr;
    TScript* mScript = nullptr;
    int mUpdateIndex = 0;
    std::shared_ptr<TScriptCode> mCode;
    str mFolder;
    float* mParticleBuffer = nullptr;
    unsigned char mFloatsPerParticle = 0;
    std::vector<unsigned char> mMemberSizes;
    std::vector<TParticleFunction*> mDataSources;
    std::map<str, TParticleFunctionFactory> mFactories;
    unsigned char mArgPool[1024] = {};
    unsigned char mArgPoolIndex = 0;
    TProgram mSpawnProgram, mStepProgram, mPendingProgram;
    float mOpacity = 1.0f;
    bool mDone = false;
    float mSpawnAccumulator = 0;

    bool mShared = false;             // "lpsonescript", read once at construction
    int mSlotFloats = 0;              // floats of a slot when the slots were made
    bool mPendingBroken = false;      // the statement being compiled names an unknown operation
    bool mOverflowReported = false;
    // The script's Update call of a step as text, its function's name and the number the text
    // passes, made again only when the step's length changes.
    bool mStepCallMade = false;
    int mStepCallMs = 0;
    str mStepCall;
    str mStepFunction;
    double mStepSeconds = 0;
    // What the Lua globals call: this system, or for a shared script the system bound last.
    TLuaParticleSystem* mBinding = this;
};
