// The scene's string look-ups: line-break fixing, speech lines split at the speaker's colon,
// and the script methods' results for present, missing and badly called labels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "binding/zrlua.h"
#include "files/stringtable.h"
#include "lua/luacompat.h"
#include "scene/scenestrings.h"

namespace {

std::string Cell(std::string const& text) { return "<Cell><Data>" + text + "</Data></Cell>"; }

// Builds a small spreadsheet document in memory, a header row of LABEL and TEXT and then one row
// per pair, and merges it into the table. Texts go into the XML unescaped, so a row holding "<" or
// "&" would break the markup.
void Load(TStringTable& table, std::vector<std::pair<std::string, std::string>> const& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n<Row>" + Cell("LABEL") + Cell("TEXT") +
                      "</Row>\n";
    for (auto const& [label, text] : rows) xml += "<Row>" + Cell(label) + Cell(text) + "</Row>\n";
    xml += "</Table></Worksheet></Workbook>\n";
    table.MergeRows(xml.c_str(), xml.size());
    table.mQuiet = true;
}

TEST(SceneStringsTest, FixCrsTurnsBackslashNIntoLineBreaks) {
    struct Case {
        char const* in;
        char const* out;
    };
    // A backslash counts only together with the "n" right after it. In the second case two
    // backslashes precede the n: the first stays and the second makes the break. A backslash
    // before another letter, or at the very end, is kept.
    Case const cases[] = {
        {"one\\ntwo", "one\ntwo"}, {"a\\\\nb", "a\\\nb"}, {"path\\tab", "path\\tab"},
        {"ends\\", "ends\\"},      {"\\n\\n", "\n\n"},    {"", ""},
    };
    for (Case const& c : cases) EXPECT_EQ(fix_crs(c.in), c.out) << c.in;
}

TEST(SceneStringsTest, SpeechLinesSplitAtTheFirstColonAfterTheStart) {
    struct Case {
        char const* text;
        char const* speaker;
        char const* line;
    };
    // The colon itself is dropped but the space after it stays with the line. A colon at position
    // 0 names nobody, so the whole text, colon included, is the line. "A:b:c" is cut once, leaving
    // "b:c".
    Case const cases[] = {
        {"Anna: Hello there", "Anna", " Hello there"},
        {": no speaker", "", ": no speaker"},
        {"no colon", "", "no colon"},
        {"A:b:c", "A", "b:c"},
        {"", "", ""},
    };
    for (Case const& c : cases) {
        str speaker, line;
        SplitSpeechLine(c.text, speaker, line);
        EXPECT_EQ(speaker, c.speaker) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

TEST(SceneStringsTest, GameLookUpsOfMissingLabels) {
    TStringTable table;
    Load(table, {{"DOOR", "A door\\nof oak"}, {"EMPTY", ""}});
    EXPECT_EQ(SceneGrabString(&table, "DOOR"), "A door\nof oak");
    EXPECT_EQ(SceneGrabString(&table, "NOPE"), "#####");
    EXPECT_EQ(SceneLocaliseString(&table, "NOPE"), "#####");  // only empty texts fall back
    EXPECT_EQ(SceneLocaliseString(&table, "EMPTY"), "EMPTY");
    EXPECT_EQ(SceneLocaliseString(nullptr, "DOOR"), "#####");
}

// Runs the script look-ups inside a real Lua state. The table travels as a light userdata in the
// global "strings", and static wrappers fetch it again, because a lua_CFunction receives nothing
// but the state.
class SceneStringsScriptTest : public testing::Test {
protected:
    void SetUp() override {
        L.open();
        L.openlibs();
        Load(mTable, {{"HELLO", "Anna: Hi\\nthere"}, {"PLAIN", "plain"}, {"FMT", "%1% and %2%"}});
        lua_pushlightuserdata(L.state(), &mTable);
        lua_setglobal(L.state(), "strings");
        Bind("grabspeechline", &SpeechLine);
        Bind("grabstring", &GrabString);
        Bind("grabformattedstring", &Formatted);
    }
    void Bind(char const* name, lua_CFunction function) {
        lua_pushcfunction(L.state(), function);
        lua_setglobal(L.state(), name);
    }
    // The pop leaves the stack as it was, so the script's arguments are still at their own indexes
    // when the look-up reads them.
    static TStringTable* Table(lua_State* s) {
        lua_getglobal(s, "strings");
        auto* table = static_cast<TStringTable*>(lua_touserdata(s, -1));
        lua_pop(s, 1);
        return table;
    }
    static int SpeechLine(lua_State* s) { return SceneLuaGrabSpeechLine(s, Table(s)); }
    static int GrabString(lua_State* s) { return SceneLuaGrabString(s, Table(s)); }
    static int Formatted(lua_State* s) { return SceneLuaGrabFormattedString(s, Table(s)); }

    // Returns an empty string on success, otherwise the message that a failed compile or call
    // leaves on top of the stack.
    std::string Run(std::string const& code) {
        std::string error;
        if (luaL_loadbuffer(L.state(), code.data(), code.size(), "=test") || lua_pcall(L.state(), 0, 0, 0))
            error = lua_tostring(L.state(), -1);
        return error;
    }

    // Declared before the Lua state and so destroyed after it, since the state holds a bare
    // pointer to this table.
    TStringTable mTable;
    zrLua L;
};

TEST_F(SceneStringsScriptTest, ScriptMethodsAnswerPresentMissingAndBadLabels) {
    // Counting results with select('#') tells "returned nothing" from "returned nil", which a
    // comparison with nil cannot. The doubled backslash reaches Lua as \n, which Lua itself reads
    // as a line break.
    EXPECT_EQ(Run("local who, line = grabspeechline('HELLO')\n"
                  "assert(who == 'Anna' and line == ' Hi\\nthere', tostring(line))\n"
                  "who, line = grabspeechline('MISSING')\n"
                  "assert(who == '' and line == '')\n"
                  "assert(select('#', grabspeechline(5)) == 0)\n"
                  "assert(grabstring('PLAIN') == 'plain')\n"
                  "assert(grabstring('MISSING') == nil)\n"
                  "assert(select('#', grabstring({})) == 0)\n"
                  "assert(grabformattedstring('FMT', {'salt', 'pepper'}) == 'salt and pepper')\n"
                  "assert(grabformattedstring('MISSING', {}) == '#####')\n"
                  "assert(grabformattedstring('FMT', {1, 2, 3, 4, 5, 6}) == nil)\n"
                  "assert(grabformattedstring('FMT') == nil)\n"),
              "");
}

}  // namespace
