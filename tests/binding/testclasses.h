// Script-visible classes of the binding tests, registered like the game's own.
#pragma once

#include <string>

#include "bindingfixture.h"

// Gives the binding tests objects whose methods cover the kinds of argument and result a script
// call can have. The methods do little more than store what they receive in public fields, so a
// test can compare it after the script has run. Each constructor sets the class info that decides
// which methods the object's table gets.
class tTestActor : public baseObj {
public:
    static tClassInfo civ;
    tTestActor() { m_classInfo = &civ; }
    static baseObj* Factory() { return new tTestActor(); }
    static void LuaAdd(zrLua& L);

    void SetName(str name) { m_name = name.c_str(); }
    str GetName() const { return str(m_name.c_str()); }
    int Add(int a, int b) { return a + b; }
    void SetTint(TColor color) { m_tint = color; }
    void SetRect(TRect rect) { m_rect = rect; }
    tVector2<float> const& Move(tVector2<float> by) {
        m_position += by;
        return m_position;
    }
    void Face(DIR dir) { m_facing = dir; }
    // The name is null when the script passes no text, so it is tested before use.
    ZRRES Load(char const* name) { return name && std::string(name) == "ok" ? ZR_OK : ZR_FAIL; }
    // Pushes its results itself and returns how many there are.
    int Pair(zrLua& L) {
        lua_pushnumber(L.state(), 1);
        lua_pushstring(L.state(), "two");
        return 2;
    }
    void Befriend(tTestActor* other) { m_friend = other; m_befriended = true; }
    virtual str Describe() { return str("actor"); }

    std::string m_name;
    TColor m_tint;
    TRect m_rect;
    tVector2<float> m_position;
    DIR m_facing = DIR::NONE;
    tTestActor* m_friend = nullptr;
    bool m_befriended = false;
};

// Leaves the class info as the actor's, so scripts see it as a tTestActor.
class tTestHero : public tTestActor {
public:
    str Describe() override { return str("hero"); }
};

// A class of another family, and one that scripts cannot make.
class tTestProp : public baseObj {
public:
    static tClassInfo civ;
    tTestProp() { m_classInfo = &civ; }
    static baseObj* Factory() { return new tTestProp(); }
};
