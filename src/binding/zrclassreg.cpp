// The window-class registry.
#include "binding/zrclassreg.h"

// Gathers the address of each AutoRegEntry as it is constructed; entries must therefore stay alive
// and unmoved.
std::vector<AutoRegEntry*>& ClassAutoReg() {
    static std::vector<AutoRegEntry*> registry;
    return registry;
}

AutoRegEntry::AutoRegEntry(char const* typeName, intptr_t classId) : name(typeName), createFn(classId) {
    ClassAutoReg().push_back(this);
}
