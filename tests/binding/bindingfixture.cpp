// The binding tests' fixture.
#include "bindingfixture.h"

// Collects what the error display is given during a test. SetUp empties it, so entries of an
// earlier test do not show up.
std::vector<TShownError> gShownErrors;

namespace {
void RecordError(str const& script, str const& body, str const& title) {
    gShownErrors.push_back({script.c_str(), body.c_str(), title.c_str()});
}
}  // namespace

void BindingTest::SetUp() {
    gShownErrors.clear();
    // Installed before the state is opened, so errors raised while the classes and enums are added
    // are recorded too.
    SetLuaErrorDisplay(&RecordError);
    L.open();
    L.openlibs();
    tClassInfo::AddAllClassInfoToLua(L);
    AddEnumsToLua(L);
}

void BindingTest::TearDown() {
    L.close();
    SetLuaErrorDisplay(nullptr);
}

// Runs the code on the fixture's state, or on another one such as a coroutine. An empty result
// means success.
std::string BindingTest::Run(std::string const& code, lua_State* on) {
    lua_State* s = on ? on : L.state();
    int top = lua_gettop(s);
    std::string error;
    // The call is made only if the code compiled. Either failure leaves its message on top of the
    // stack.
    if (luaL_loadbuffer(s, code.data(), code.size(), "=test") || lua_pcall(s, 0, 0, 0)) {
        // An error value that is neither string nor number, such as a table, has no text and gives
        // "?".
        error = lua_tostring(s, -1) ? lua_tostring(s, -1) : "?";
    }
    // Drops the message, so the stack is as deep as before.
    lua_settop(s, top);
    return error;
}

double BindingTest::Number(char const* global) {
    lua_getglobal(L, global);
    // Gives 0 for a global that is unset or not a number.
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::string BindingTest::String(char const* global) {
    lua_getglobal(L, global);
    // Numbers count as strings here; other values give their type name, such as "nil".
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
    lua_pop(L, 1);
    return value;
}

bool BindingTest::IsNil(char const* global) {
    lua_getglobal(L, global);
    bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}
