// The cost the dialect translator adds to loading a script, against loading plain source.
#include <benchmark/benchmark.h>

#include <string>

#include "lua/luadialect.h"
#include "lua/lualoader.h"

namespace {

// Builds a script of 100 small functions in either of two spellings, then times the translator
// alone on the dialect text and the whole load on both texts. The spellings compute the same sums:
// for the values -1 and 3, skipping the negative and shifting 3 left gives 6, as does the plain
// test with 3 * 2.
std::string ScriptText(bool dialect) {
    std::string text;
    for (int i = 0; i < 100; i++) {
        text += "function step" + std::to_string(i) + "(t)\n  local s = 0\n  for k, v in pairs(t) do\n";
        text += dialect ? "    if v < 0 then continue end\n    s = s + (v << 1)\n"
                        : "    if v >= 0 then\n    s = s + v * 2 end\n";
        text += "  end\n  return s .. \"done\" -- note\nend\n";
    }
    return text;
}

void BM_TranslateDialectScript(benchmark::State& state) {
    std::string source = ScriptText(true);
    std::string out, error;
    for (auto _ : state) {
        TranslateLuaDialect(source.data(), source.size(), "=bench", out, error);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_TranslateDialectScript);

void BM_LoadScript(benchmark::State& state) {
    std::string source = ScriptText(state.range(0) != 0);
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        qmLuaLoadBuffer(L, source.data(), source.size(), "=bench");
        // Drops whatever the load left, so the stack does not grow with each pass.
        lua_settop(L, 0);
    }
    lua_close(L);
}
// 0 loads the plain text, 1 the dialect text.
BENCHMARK(BM_LoadScript)->Arg(0)->Arg(1);

}  // namespace
