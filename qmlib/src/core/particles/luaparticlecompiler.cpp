// The particle program compiler: value trees built by a description in Lua become postfix
// instructions of the particle machine, operands first.
#include "particles/luaparticlesystem.h"

#include "foundation/debug.h"
#include "particles/particleoperations.h"
#include "lua/script.h"

namespace {

// Turns the values a Lua description builds into instructions for the particle stack machine.
// CompileParam handles one value: it appends its instruction to the pending list and returns to
// Lua how many floats the value takes, which an enclosing node needs as an operand size. Nodes
// compile their operands through the Lua function CompileParameters before appending themselves.
// When a statement is complete, one of the Accumulate methods moves the pending list to the spawn
// or step program, or drops it if an operation was unknown.
bool ElementsAreNumbers(lua_State* L, int table, int n) {
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, table, i);
        bool number = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!number) return false;
    }
    return true;
}

// The table index has to be absolute, because the pushed entry would shift a relative one.
float ElementAsFloat(lua_State* L, int table, int i) {
    lua_rawgeti(L, table, i);
    float value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

// The integer of entry i of a table of sizes; a missing entry gives 0.
unsigned char SizeEntry(lua_State* L, int table, int i) {
    if (!lua_istable(L, table)) return 0;
    lua_rawgeti(L, table, i);
    double n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // The range is tested before the cast, since converting NaN or an oversized double to a byte
    // is undefined; n == n is false just for NaN. 2.9 gives 2, while 256 and -1 give 0.
    return n == n && n >= 0 && n < 256 ? static_cast<unsigned char>(n) : 0;
}

}  // namespace

// Also defines a Lua function of that name, which packs its arguments into a table for
// CreateValue. The name is pasted into Lua source, so it must be a valid identifier.
void TLuaParticleSystem::RegisterFunction(str const& name, TParticleFunctionFactory factory) {
    mFactories[name] = factory;
    mScript->DoLuaString(str::getFormatted("function %s(...) return CreateValue('%s',arg); end", name.c_str(),
                                           name.c_str()));
}

// Asks the factory for an operation on each call. An unknown name and a factory that returns null
// end the same way: the name is reported and the result is null.
std::shared_ptr<TParticleFunction> TLuaParticleSystem::GetParticleFunction(str const& name) {
    auto found = mFactories.find(name);
    TParticleFunction* operation = found != mFactories.end() ? found->second() : nullptr;
    if (operation) return std::shared_ptr<TParticleFunction>(operation);
    // The name goes to _ALERT as a value, never as part of Lua source.
    lua_State* L = mScript->GetState();
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, ("Type not found: " + name).c_str());
        qmLuaCallReporter(L, 1);
    } else {
        lua_pop(L, 1);
        WriteDbg("Type not found: %s", name.c_str());
    }
    return nullptr;
}

void TLuaParticleSystem::AppendPending(PInstruction const& instruction) { mPendingProgram.push_back(instruction); }

int TLuaParticleSystem::CompileParam(lua_State* L) {
    // A refusal belongs to what is pending; with nothing pending a new statement begins.
    if (mPendingProgram.empty()) mPendingBroken = false;
    switch (lua_type(L, 1)) {
    case LUA_TNUMBER: {
        PInstruction instruction;
        instruction.mOperation = std::make_shared<FPush<float>>(static_cast<float>(lua_tonumber(L, 1)));
        AppendPending(instruction);
        lua_pushnumber(L, 1);
        return 1;
    }
    case LUA_TUSERDATA: {
        ParticleMember member;
        member.mWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_unboxpointer(L, 1)));
        PInstruction instruction;
        instruction.mOperation = std::make_shared<FGetParticleParam>(member);
        AppendPending(instruction);
        lua_pushnumber(L, member.Size());
        return 1;
    }
    case LUA_TTABLE: {
        int n = lua_getn(L, 1);
        bool numbers = ElementsAreNumbers(L, 1, n);
        // A raw read, so an index metamethod on the value cannot answer for a missing cmd.
        lua_pushstring(L, "cmd");
        lua_rawget(L, 1);
        bool hasCommand = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (hasCommand || !numbers) return CompileNode(L, 1, n, hasCommand);
        // An empty table or more than four plain numbers appends nothing and returns no result,
        // which Lua reads as nil.
        if (n < 1 || n > 4) return 0;
        CompileConstant(L, 1, n);
        lua_pushnumber(L, n);
        return 1;
    }
    default:
        // Nil, strings and other types append no instruction and count as zero floats.
        lua_pushnumber(L, 0);
        return 1;
    }
}

// The caller has checked that count is 1 to 4, so the default case is exactly four numbers.
void TLuaParticleSystem::CompileConstant(lua_State* L, int index, int count) {
    float v[4] = {};
    for (int i = 0; i < count; ++i) v[i] = ElementAsFloat(L, index, i + 1);
    PInstruction instruction;
    switch (count) {
    case 1: instruction.mOperation = std::make_shared<FPush<float>>(v[0]); break;
    case 2: instruction.mOperation = std::make_shared<FPush<TVec2>>(TVec2(v[0], v[1])); break;
    case 3: instruction.mOperation = std::make_shared<FPush<TVec3>>(TVec3(v[0], v[1], v[2])); break;
    default: instruction.mOperation = std::make_shared<FPush<TVec4>>(TVec4(v[0], v[1], v[2], v[3])); break;
    }
    AppendPending(instruction);
}

int TLuaParticleSystem::CompileNode(lua_State* L, int index, int count, bool hasCommand) {
    str name;
    if (hasCommand) {
        lua_pushstring(L, "cmd");
        lua_rawget(L, index);
        if (lua_isstring(L, -1)) name = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    // Absolute stack slot of the operand table pushed next. Cutting the stack back to operands - 1
    // at the end drops it and the sizes together.
    int operands = lua_gettop(L) + 1;
    if (name.empty()) {
        // A table without a usable command, such as one mixing numbers and members, is a vector
        // whose entries are its own operands.
        name = "fVec";
        lua_pushvalue(L, index);
    } else {
        lua_pushstring(L, "params");
        lua_rawget(L, index);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
        }
        count = lua_getn(L, operands);
    }
    lua_getglobal(L, "CompileParameters");
    lua_pushvalue(L, operands);
    // This runs before the node is appended, so instructions compiled for its operands come first,
    // as a postfix program needs.
    lua_call(L, 1, 1);
    int sizes = lua_gettop(L);

    PInstruction instruction;
    unsigned char count8 = static_cast<unsigned char>(count & 0xff);
    if (count8 > 3) {
        instruction.mArgSizes = mArgPool + mArgPoolIndex;
        mArgPoolIndex = static_cast<unsigned char>(mArgPoolIndex + count8);
    }
    instruction.mOperation = GetParticleFunction(name);
    // Operands may already be pending here, so leaving out just this node would strand their
    // values; the whole statement is marked instead.
    if (!instruction.mOperation) {
        // The statement holding this node is refused when it is moved to a program.
        mPendingBroken = true;
        lua_settop(L, operands - 1);
        lua_pushnumber(L, 0);
        return 1;
    }
    instruction.mCount = count8;
    for (unsigned i = 0; i < count8; ++i) instruction.mArgSizes[i] = SizeEntry(L, sizes, static_cast<int>(i) + 1);
    // The return size may depend on the operand sizes, so it is asked for after they are filled
    // in.
    unsigned char size = instruction.mOperation->GetReturnSize(count8, instruction.mArgSizes);
    AppendPending(instruction);
    lua_settop(L, operands - 1);
    lua_pushnumber(L, size);
    return 1;
}

void TLuaParticleSystem::MovePending(TProgram& program) {
    if (mPendingBroken) {
        WriteDbg("Particle statement dropped: it names an operation that does not exist");
        mPendingBroken = false;
    } else {
        program.insert(program.end(), mPendingProgram.begin(), mPendingProgram.end());
    }
    // Cleared on both paths, so a dropped statement leaves nothing in front of the next one.
    mPendingProgram.clear();
}

void TLuaParticleSystem::AccumulateInitStream() { MovePending(mSpawnProgram); }
void TLuaParticleSystem::AccumulateAnimStream() { MovePending(mStepProgram); }
