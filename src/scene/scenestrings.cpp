// The scene's string look-ups and the bodies of its string script methods.
#include "scene/scenestrings.h"

#include <vector>

#include "binding/zrlua.h"
#include "binding/zrluaobj.h"
#include "engine/platform.h"
#include "files/stringtable.h"
#include "lua/luacompat.h"
#include "util/zrlog.h"

namespace {
// Stands in for a missing text; SceneLuaGrabSpeechLine and SceneLuaGrabString both test for it, so
// changing its leading '#' would let it through to scripts.
char const kMissingText[] = "#####";
// TStringTable substitutes at most this many parameters.
constexpr int kMaxFormatParams = 5;

str TableText(TStringTable* table, str const& label) {
    return table ? fix_crs(table->GetString(label)) : str(kMissingText);
}

// The stack top's string, or null (after the bad-call report) when it is no string.
char const* LabelOnTop(lua_State* L, char const* tag, char const* report) {
    // lua_type is asked rather than lua_isstring, which would also accept numbers. The returned
    // pointer belongs to Lua, so the callers use it while the label is still on the stack.
    if (lua_gettop(L) >= 1 && lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
    zrLua(L).stackdump(tag);
    LOGFAIL("%s", report);
    return nullptr;
}
}  // namespace

str fix_crs(str text) {
    std::string fixed;
    char const* chars = text.c_str();
    size_t length = text.length();
    fixed.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // The i + 1 test leaves a backslash at the very end as it is. A doubled backslash is no
        // escape: from backslash, backslash, "n" the first is copied and the other two become a
        // newline.
        if (chars[i] == '\\' && i + 1 < length && chars[i + 1] == 'n') {
            fixed += '\n';
            ++i;
        } else {
            fixed += chars[i];
        }
    }
    return str(fixed.c_str());
}

str GlocalisedString(str label) {
    TPlatform* platform = TPlatform::GetInstance();
    return TableText(platform ? platform->GetStringTable() : nullptr, label);
}

str SceneGrabString(TStringTable* table, str label) { return TableText(table, label); }

str SceneLocaliseString(TStringTable* table, str label) {
    str text = SceneGrabString(table, label);
    // A missing label comes back as "#####", which is not empty, so the label replaces just a text
    // that exists but is blank.
    if (!text.empty()) return text;
    LOGFAIL("Failed to find localized text for [%s]\n", label.c_str());
    return label;
}

void SplitSpeechLine(str const& text, str& speaker, str& line) {
    std::string whole(text.c_str(), text.length());
    // "Ann: Hi" gives the speaker "Ann" and the line " Hi" with its space; ":Hi" has its colon at
    // 0 and stays whole. Later colons remain in the line.
    size_t colon = whole.find(':');
    if (colon == std::string::npos || colon == 0) {
        // speaker is cleared before text is read, so the two must not be the same object.
        speaker = str();
        line = text;
        return;
    }
    speaker = str(whole.substr(0, colon).c_str());
    line = str(whole.substr(colon + 1).c_str());
}

int SceneLuaGrabSpeechLine(lua_State* L, TStringTable* table) {
    char const* label = LabelOnTop(L, "grabspeechline", "BAD CALL OF GRABSPEECHLINE\n");
    if (!label) return 0;
    str text = TableText(table, str(label));
    // The mark becomes an empty text here, so the script still receives two strings, both empty,
    // rather than "#####".
    if (text == kMissingText) text = str();
    str speaker, line;
    SplitSpeechLine(text, speaker, line);
    lua_pushlstring(L, speaker.c_str(), speaker.length());
    lua_pushlstring(L, line.c_str(), line.length());
    return 2;
}

int SceneLuaGrabString(lua_State* L, TStringTable* table) {
    char const* label = LabelOnTop(L, "grabstring", "BAD CALL OF grabstring\n");
    if (!label) return 0;
    str text = TableText(table, str(label));
    // The '#' test catches the missing mark and equally any real text that begins with '#'.
    if (text.empty() || text.c_str()[0] == '#') return 0;
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

int SceneLuaGrabFormattedString(lua_State* L, TStringTable* table) {
    if (lua_gettop(L) < 2 || !lua_istable(L, -1)) {
        LOGFAIL("grabformattedstring needs a label and a parameter table\n");
        return 0;
    }
    char const* label = lua_tostring(L, -2);
    int count = lua_getn(L, -1);
    // Five values pass; a sixth makes the call log and return nothing, before any parameter is
    // read.
    if (count > kMaxFormatParams) {
        LOGFAIL("Too many params (%d) to grabformattedstring\n", count);
        return 0;
    }
    lua_pushvalue(L, -1);
    zrLuaTable parameters(L, "params");
    std::vector<str> values;
    for (int i = 1; i <= count; ++i) values.push_back(parameters.getfield_as_string(i));
    str text = str(kMissingText);
    // Line breaks are fixed after the substitution, so a backslash and "n" inside a parameter turn
    // into a newline too. With no table the script gets "#####" here, unlike in grabstring.
    if (table) text = fix_crs(table->GetString(str(label ? label : ""), static_cast<unsigned>(values.size()), values.data()));
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}
