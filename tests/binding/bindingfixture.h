// A real Lua state prepared as the game prepares its own: all libraries, the class tables of
// every registered script class, the enum tables; and a recorder in place of the error dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "binding/zrlua.h"
#include "binding/zrluabind.h"
#include "binding/zrluaerror.h"

struct TShownError {
    std::string script, body, title;
};
// The dialogs GlobalLuaError asked for while the fixture lived.
extern std::vector<TShownError> gShownErrors;

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs source text in protected mode; the error message, or "" on success.
    std::string Run(std::string const& code, lua_State* on = nullptr);
    double Number(char const* global);
    std::string String(char const* global);
    bool IsNil(char const* global);

    zrLua L;
};
