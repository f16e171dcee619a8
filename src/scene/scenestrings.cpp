// The scene's string look-ups and the bodies of its string script methods.
#include "scene/scenestrings.h"

#include "files/stringtable.h"

str fix_crs(str text) { return text; }
str GlocalisedString(str label) { return label; }
str SceneGrabString(TStringTable*, str) { return str("#####"); }
str SceneLocaliseString(TStringTable*, str label) { return label; }
void SplitSpeechLine(str const& text, str& speaker, str& line) {
    speaker = str();
    line = text;
}
int SceneLuaGrabSpeechLine(lua_State*, TStringTable*) { return 0; }
int SceneLuaGrabString(lua_State*, TStringTable*) { return 0; }
int SceneLuaGrabFormattedString(lua_State*, TStringTable*) { return 0; }
