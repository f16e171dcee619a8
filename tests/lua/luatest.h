// Shared helpers of the Lua layer's tests: an in-memory file layer and a task clock.
#pragma once

#include <map>
#include <string>

#include "lualoader.h"
#include "str.h"

// Resource files the loader sees while the fixture lives.
class TMemoryScripts {
public:
    TMemoryScripts() { qmLuaSetResourceReader(Read); }
    ~TMemoryScripts() {
        qmLuaSetResourceReader(nullptr);
        Files().clear();
    }
    void Add(std::string const& name, std::string const& text) { Files()[name] = text; }
    void Remove(std::string const& name) { Files().erase(name); }

private:
    static std::map<std::string, std::string>& Files() {
        static std::map<std::string, std::string> files;
        return files;
    }
    static bool Read(str const& name, std::string* contents) {
        auto found = Files().find(name.c_str());
        if (found == Files().end()) return false;
        if (contents) *contents = found->second;
        return true;
    }
};
