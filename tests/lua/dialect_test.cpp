/*
 * Checks a Lua dialect that adds continue, the shifts << and >> and L-prefixed strings to plain
 * Lua. Most checks pass a chunk to RunChunk, which loads it through qmLuaLoadBuffer, runs it and
 * hands back the global result as text, or the error message. The table of small programs and the
 * long plain-Lua chunk are judged by that text alone. Other tests call TranslateLuaDialect and
 * LuaChunkId directly, to see whether source is rewritten, whether its line count holds and how a
 * chunk is named in messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lua/luacompat.h"
#include "lua/luadialect.h"
#include "lua/lualoader.h"

namespace {

// Runs a chunk in a fresh state with the compatibility globals and returns tostring(result), or
// the load or run error.
std::string RunChunk(std::string const& source) {
    // A new state for each chunk keeps the globals of one, result above all, from leaking into the
    // next.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    qmLuaOpenCompat(L);
    std::string answer;
    // Both calls leave their message on top of the stack when they fail, so one branch serves load
    // and run errors. The chunk's return values are dropped: it has to answer through the global
    // result.
    if (qmLuaLoadBuffer(L, source.data(), source.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        answer = std::string("error: ") + lua_tostring(L, -1);
    } else {
        // Lua's own tostring also turns booleans and nil into text, where lua_tostring alone would
        // give a null pointer. A chunk that never sets result answers "nil".
        lua_getglobal(L, "tostring");
        lua_getglobal(L, "result");
        lua_call(L, 1, 1);
        // The text is copied into answer before lua_close frees the string it points to.
        answer = lua_tostring(L, -1);
    }
    lua_close(L);
    return answer;
}

// One program and its expected answer. The source must store its answer in the global result, and
// the expected value is the text of it, so a comparison is written as "true". The first field only
// labels a failure.
struct TDialectCase {
    char const* what;
    char const* source;
    char const* result;
};

// The values are chosen so that a wrong reading gives another answer. In the repeat case, continue
// at 2 must still reach the until test: 1 + 3 + 4 = 8. In the nested case, i is 1, 3 and 4 and j
// only 1 and 2: 23 + 63 + 83 = 169. Shifts bind looser than + and .., so 1 << 1 .. 2 is 1 << 12 =
// 4096, but tighter than comparisons. Right shifts keep the sign, so -1 >> 28 stays -1, and a
// count of 33 acts as 1.
TDialectCase const kCases[] = {
    {"continue in while", "local i, s = 0, 0 while i < 10 do i = i + 1 if i % 2 == 0 then continue end s = s + i end result = s", "25"},
    {"continue in numeric for", "result = 0 for i = 1, 10 do if i > 3 then continue end result = result + i end", "6"},
    {"continue in generic for", "result = '' for _, v in ipairs({'a', 'b', 'c'}) do if v == 'b' then continue end result = result .. v end", "ac"},
    {"continue in repeat", "local i = 0 result = 0 repeat i = i + 1 if i == 2 then continue end result = result + i until i >= 4", "8"},
    {"break beside continue", "result = 0 for i = 1, 10 do if i % 2 == 0 then continue end if i > 6 then break end result = result + i end", "9"},
    {"nested loops, both continuing",
     "result = 0 for i = 1, 4 do if i == 2 then continue end for j = 1, 4 do if j == 3 then continue end if j == 4 then break end result = result + i * 10 + j end end",
     "169"},
    {"inner break leaves the outer loop running",
     "result = 0 for i = 1, 3 do for j = 1, 3 do if j == 2 then break end result = result + 1 end if i == 2 then continue end result = result + 100 end", "203"},
    {"loop inside a function inside a loop",
     "result = 0 for i = 1, 3 do local f = function() local n = 0 for k = 1, 5 do if k % 2 == 1 then continue end n = n + k end return n end if i == 1 then continue end result = result + f() end",
     "12"},
    {"closures capture each turn's locals",
     "local fs = {} for i = 1, 4 do local v = i * 2 if i == 3 then continue end fs[#fs + 1] = function() return v end end result = fs[1]() + fs[2]() + fs[3]()", "14"},
    {"return inside a continuing loop", "local function f() for i = 1, 5 do if i < 3 then continue end return i end end result = f()", "3"},
    {"continue as a name", "local continue = 5 continue = continue + 1 result = continue", "6"},
    {"shift left", "result = 1 << 4", "16"},
    {"shift right", "result = 256 >> 4", "16"},
    {"shift below addition", "result = 1 << 2 + 1", "8"},
    {"shift below concatenation", "result = 1 << 1 .. 2", "4096"},
    {"shift above comparison", "result = 1 << 3 == 8", "true"},
    {"shift above comparison, right side", "result = 5 >> 1 < 3", "true"},
    {"shifts associate left", "result = 1 << 2 << 3", "32"},
    {"mixed shifts", "result = 256 >> 2 << 1", "128"},
    {"unary minus binds tighter", "result = -1 >> 28", "-1"},
    {"32-bit wrap", "result = 1 << 31", "-2147483648"},
    {"shift count modulo 32", "result = 1 << 33", "2"},
    {"shift inside index and arguments", "local t = {[8] = 'x'} result = t[1 << 3] .. select('#', 1 << 1, 2 >> 1)", "x2"},
    {"shift in a table constructor", "local t = {a = 1 << 1, 2 << 2} result = t.a + t[1]", "10"},
    {"two statements on one line", "local a = 1 << 2 result = a result = result + (a >> 1)", "6"},
    {"hexadecimal and exponent numbers", "result = (0x10 << 1) + (1e1 >> 1)", "37"},
    {"wide strings", "result = L\"ab\" .. L'cd' .. L\"\"", "abcd"},
    {"dialect in strings and comments is left alone",
     "local s = \"a << b continue L\\\"x\\\"\" -- 1 << 2 continue\n--[[ 1 >> 2 ]] result = s .. [[ >> ]] .. (1 << 0)", "a << b continue L\"x\" >> 1"},
    {"multi-line source", "result = 0\nfor i = 1, 3 do\n  if i == 2 then\n    continue\n  end\n  result = result + (i << 1)\nend", "8"},
};

TEST(LuaDialect, TranslatedChunksComputeTheDialectsResults) {
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    for (TDialectCase const& c : kCases) EXPECT_EQ(RunChunk(c.source), c.result) << c.what;
}

// Plain Lua using the whole grammar: with one shift added, the parser must take all of it and
// the chunk must compute what it computes untranslated.
char const* const kWholeGrammar = R"LUA(
local a, b = 1, 2; local c
local t = { 1, 2; x = 3, ["y"] = 4, [5] = { nested = true }, f = function(...) return select('#', ...) end, }
function t.g(self, v) return v end
function t:h(v) return self.x + v end
local function fact(n) if n <= 1 then return 1 elseif n == 2 then return 2 else return n * fact(n - 1) end end
local s = [==[ long ]] string ]==] .. [[two]] .. 'q\'s' .. "d\"q" --[[ comment ]] -- line
local u = #t + -a ^ 2 ^ 1 + (not nil and 1 or 0) + 2 % 3 / 1 * 4 - 1
local v = "a" .. "b" .. "c"
local w = 0
for i = 10, 1, -3 do w = w + i end
for k, val in pairs({ 7 }) do w = w + val end
while w > 100 do w = w - 1 end
repeat w = w + 1 until w > 30
do local inner = 1 w = w + inner end
local obj = setmetatable({}, { __index = function(_, k) return k end })
local m = t:h(1) + t.g(t, 2) + t.f(1, 2, 3) + fact(5)
local call = tostring { 1 } and type "x"
local vf = function(...) local n = select('#', ...) return n end
result = table.concat({ a, b, tostring(c), t[5].nested and "y" or "n", s, u, v, w, obj.key, m, vf(1, nil, 3) }, ",")
return
)LUA";

TEST(LuaDialect, WholeGrammarPassesThroughTheParser) {
    std::string plain = RunChunk(kWholeGrammar);
    // Without this check, a chunk that failed the same way in both runs would compare equal and
    // pass.
    EXPECT_EQ(plain.find("error"), std::string::npos) << plain;
    // The shift makes the translator rewrite the chunk instead of passing it through. Its
    // statement sits on the chunk's empty first line, so no later line moves, and the local does
    // not touch result.
    std::string withShift = std::string("local __unused = 1 << 1") + kWholeGrammar;
    EXPECT_EQ(RunChunk(withShift), plain);
}

TEST(LuaDialect, PlainSourcePassesUnchanged) {
    std::string out, error;
    // Near misses on purpose: single < and >, a << inside a comment, and L as an ordinary name
    // with no quote after it.
    char const* plain = "local a = 1 < 2 and 3 > 2 -- << not here\nprint(L)";
    EXPECT_EQ(TranslateLuaDialect(plain, strlen(plain), "=x", out, error), ELuaDialect::kUnchanged);
    // For unchanged source out stays empty, so a caller has to go on with the text it passed in.
    EXPECT_TRUE(out.empty());
}

TEST(LuaDialect, TranslationKeepsEveryLine) {
    // Uses continue, a shift and a wide string on separate lines, so a line break added or lost in
    // rewriting any of them shows up in the count. Lua takes the line numbers in its messages from
    // the translated text, so they fit the script only while the counts agree.
    std::string source = "local s = 0\nfor i = 1, 2 do\n  if i == 1 then continue end\n  s = s + (1 << i)\nend\nresult = L'x'\n";
    std::string out, error;
    ASSERT_EQ(TranslateLuaDialect(source.data(), source.size(), "=x", out, error), ELuaDialect::kTranslated);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(source.begin(), source.end(), '\n'));
}

TEST(LuaDialect, ErrorsNameTheScriptsOwnLines) {
    // Run-time error in translated code.
    EXPECT_NE(RunChunk("for i = 1, 2 do\n continue\nend\nlocal x = 1 << 2\nerror('boom')").find("test:5: boom"), std::string::npos);
    // Syntax error the translator finds after dialect use.
    std::string missingEnd = RunChunk("for i = 1, 2 do\n  continue\nend\nx = 1 << 2\n\nlocal = 5");
    // The loop is closed; the error is the local without a name on the sixth line. The dialect
    // uses before it must not shift that number.
    EXPECT_NE(missingEnd.find("test:6:"), std::string::npos) << missingEnd;
    // Lexical error after dialect use.
    std::string unfinished = RunChunk("x = 1 << 2\n\ny = 'abc\n");
    EXPECT_NE(unfinished.find("test:3: unfinished string"), std::string::npos) << unfinished;
    // Plain source: Lua's own message.
    EXPECT_NE(RunChunk("x = 1\n\ny = = 2").find("test:3:"), std::string::npos);
    // continue outside any loop, and inside a function whose loop is outside.
    EXPECT_NE(RunChunk("x = 1\ncontinue").find("test:2: no loop to continue"), std::string::npos);
    // A function body starts with no loop of its own, so continue cannot reach the for around it,
    // just as break cannot in plain Lua.
    EXPECT_NE(RunChunk("for i = 1, 2 do\n local f = function() continue end\nend").find("test:2: no loop to continue"),
              std::string::npos);
}

// A leading = or @ is dropped and the rest is the name, which is why chunks loaded as "=test"
// report "test:5:". Other names are taken as source text: the first line is quoted, with dots when
// more lines follow.
TEST(LuaDialect, ChunkIdsFollowLuasForm) {
    EXPECT_EQ(LuaChunkId("=name"), "name");
    EXPECT_EQ(LuaChunkId("@scripts/a.lua"), "scripts/a.lua");
    EXPECT_EQ(LuaChunkId("x = 1\ny = 2"), "[string \"x = 1...\"]");
    EXPECT_EQ(LuaChunkId("x = 1"), "[string \"x = 1\"]");
}

}  // namespace
