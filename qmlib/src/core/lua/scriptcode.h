// TScriptCode: the compiled chunk of one Lua file, an asset registered under the file name so
// that each file is compiled once while anybody holds it. A failed compile is not remembered: the
// next request compiles again.
#pragma once

#include <memory>

#include "graphics/asset.h"
#include "foundation/str.h"

class TScriptCode : public TAsset {
public:
    TScriptCode(char const* bytes, int length);
    ~TScriptCode() override = default;

    static int ClassId();
    char const* GetTypeName() const override { return "TScriptCode"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TAsset::IsKindOf(id); }

    // The compiled chunk of a Lua file (a resource name), from the asset registry or compiled now
    // (without a registry every request compiles). Empty
    // for an empty name or a failed compile; then *error, when given, receives Lua's message.
    // The search path (default "assets/?;../?;?") does not change which file is compiled.
    static std::shared_ptr<TScriptCode> Get(str const& file, str const& path, str* error);

    char const* GetData() const { return mChunk.c_str(); }
    int GetLength() const { return mLength; }

private:
    str mChunk;  // the chunk's bytes, which may hold NUL bytes
    int mLength;
};
