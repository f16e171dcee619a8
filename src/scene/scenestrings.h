// The scene's string look-ups: the texts a scene shows (speech lines, hover names, captions)
// come from labels in its string table; spreadsheet-written tables hold line breaks as the two
// characters backslash and "n", which every look-up here turns into real line breaks. The
// scene's own methods (tScene::grabstring, tScene::localisestring and the script methods
// "grabspeechline", "grabstring", "grabformattedstring") are built on these functions.
#pragma once

#include "foundation/str.h"

class TStringTable;
struct lua_State;

// Every backslash followed by "n" becomes a newline; any other backslash stays.
str fix_crs(str text);

// The platform string table's text of the label (line breaks fixed); "#####" when missing.
str GlocalisedString(str label);

// tScene::grabstring: the table's text of the label with line breaks fixed ("#####" when
// missing). A null table yields "#####".
str SceneGrabString(TStringTable* table, str label);
// tScene::localisestring: as SceneGrabString, but an empty text is logged and replaced by the
// label itself.
str SceneLocaliseString(TStringTable* table, str label);

// A speech text split at its first ':' (past position 0) into speaker and line; nothing is
// trimmed. Without such a colon the speaker is empty and the line is the whole text.
void SplitSpeechLine(str const& text, str& speaker, str& line);

// The bodies of the scene's script methods; each reads its arguments from the stack top and
// returns its result count.
// "grabspeechline"(label): speaker and line, both empty for a missing label.
int SceneLuaGrabSpeechLine(lua_State* L, TStringTable* table);
// "grabstring"(label): the text, or no result for a missing or empty one.
int SceneLuaGrabString(lua_State* L, TStringTable* table);
// "grabformattedstring"(label, parameters): the text with up to five parameters substituted;
// no result for more.
int SceneLuaGrabFormattedString(lua_State* L, TStringTable* table);
