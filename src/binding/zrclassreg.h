// The window-class registry: every game window class that window descriptions may name, in
// registration order. Each class defines one AutoRegEntry in its source file; Main hands the
// list to the window manager (TWindowManager::AddWindowType).
#pragma once

#include <cstdint>
#include <vector>

struct AutoRegEntry {
    char const* name;   // the type name used in window descriptions
    intptr_t createFn;  // the class id: the address of the class's XDynamicCreate

    AutoRegEntry(char const* typeName, intptr_t classId);
};

// Built on first use, so entries may register before any other static exists.
std::vector<AutoRegEntry*>& ClassAutoReg();

// Defines X::autoreg (declare it in the class with ZR_DECLARE_AUTOREG) under the type name.
#define ZR_DECLARE_AUTOREG static AutoRegEntry autoreg;
#define ZR_IMPLEMENT_AUTOREG(X, typeName) AutoRegEntry X::autoreg(typeName, X::ClassId());
