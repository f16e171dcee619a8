// Registration of the binding tests' classes.
#include "testclasses.h"

// Describes the test classes to the registry and binds the actor's methods. The entries differ on
// purpose: the actor has a factory and methods, the prop a factory only, the singleton neither.
tClassInfo tTestActor::civ = {"tTestActor", &tTestActor::Factory, &tTestActor::LuaAdd, nullptr};
tClassInfo tTestProp::civ = {"tTestProp", &tTestProp::Factory, nullptr, nullptr};

namespace {
tClassInfo gSingletonInfo = {"tTestSingleton", nullptr, nullptr, nullptr};
// These objects register the classes during static initialization, before any test prepares its
// state.
tClassInfoAutoReg gActorReg(&tTestActor::civ);
tClassInfoAutoReg gPropReg(&tTestProp::civ);
tClassInfoAutoReg gSingletonReg(&gSingletonInfo);
}  // namespace

// Expects the class's table on top of the stack.
void tTestActor::LuaAdd(zrLua& L) {
    L.setmethod(&tTestActor::SetName, "SetName", 0);
    L.setmethod(&tTestActor::GetName, "GetName", 0);
    L.setmethod(&tTestActor::Add, "Add", 0);
    L.setmethod(&tTestActor::SetTint, "SetTint", 0);
    L.setmethod(&tTestActor::SetRect, "SetRect", 0);
    L.setmethod(&tTestActor::Move, "Move", 0);
    L.setmethod(&tTestActor::Face, "Face", 0);
    L.setmethod(&tTestActor::Load, "Load", 0);
    L.setmethod(&tTestActor::Pair, "Pair", 0);
    L.setmethod(&tTestActor::Befriend, "Befriend", 0);
    L.setmethod(&tTestActor::Describe, "Describe", 0);
}
