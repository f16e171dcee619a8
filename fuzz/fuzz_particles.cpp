// Particle descriptions (Lua source) compiled and stepped. The script sees only the particle
// system's own globals and the pure libraries: the globals that reach files are removed, and an
// instruction and memory budget ends runaway descriptions with a Lua error.
#include <cstdlib>

#include "fuzzsupport.h"
#include "lua/luacompat.h"
#include "lua/script.h"
#include "particles/luaparticlesystem.h"

namespace {
constexpr int kInstructionBudget = 200000;
constexpr long long kMemoryBudget = 64ll << 20;

int gInstructions = 0;
// Blocks made before the budget was installed are freed through it too, so this may go below 0.
long long gLuaBytes = 0;

void CountInstructions(lua_State* L, lua_Debug*) {
    gInstructions += 1000;
    if (gInstructions > kInstructionBudget)
        luaL_error(L, "instruction budget spent");
}

void* BudgetAllocator(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        gLuaBytes -= block ? static_cast<long long>(oldSize) : 0;
        free(block);
        return nullptr;
    }
    long long held = block ? static_cast<long long>(oldSize) : 0;
    long long wanted = static_cast<long long>(newSize);
    if (wanted > held && gLuaBytes + (wanted - held) > kMemoryBudget)
        return nullptr;
    void* grown = realloc(block, newSize);
    if (grown)
        gLuaBytes += wanted - held;
    return grown;
}

std::shared_ptr<TTexture> NoTexture(str const&) { return nullptr; }

void Confine(lua_State* L) {
    for (char const* name : {"dofile", "loadfile", "require", "module"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_sethook(L, CountInstructions, LUA_MASKCOUNT, 1000);
    lua_setallocf(L, BudgetAllocator, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    str description(reinterpret_cast<char const*>(data), static_cast<unsigned long>(size));
    // A name with ".lua" would be looked up as a file instead of run.
    if (description.find(".lua") != str::npos)
        return 0;
    TLuaParticleSystem::SetTextureFinder(&NoTexture);
    gInstructions = 0;
    gLuaBytes = 0;
    TLuaParticleSystem system;
    lua_State* L = system.GetScript()->GetState();
    Confine(L);
    system.Init(description);
    for (int step = 0; step < 5 && !system.IsDone(); ++step) {
        gInstructions = 0;
        system.Update(16);
    }
    system.GetParticleCount();
    return 0;
}
