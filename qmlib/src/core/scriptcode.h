// TScriptCode: the compiled chunk of one Lua file, shared by handle so that each file is compiled
// once while anybody holds it. A failed compile is not remembered: the next request compiles again.
#pragma once

#include <memory>

#include "str.h"

class TScriptCode {
public:
    TScriptCode(char const* bytes, int length);
    virtual ~TScriptCode() = default;

    static int ClassId();
    virtual char const* GetTypeName() const { return "TScriptCode"; }
    virtual bool IsKindOf(int id) const { return id == ClassId(); }

    // The compiled chunk of a Lua file (a resource name), from the cache or compiled now. Empty
    // for an empty name or a failed compile; then *error, when given, receives Lua's message.
    // The search path (default "assets/?;../?;?") does not change which file is compiled.
    static std::shared_ptr<TScriptCode> Get(str const& file, str const& path, str* error);

    char const* GetData() const { return mChunk.c_str(); }
    int GetLength() const { return mLength; }

private:
    str mChunk;  // the chunk's bytes, which may hold NUL bytes
    int mLength;
};
