// TFontData: the per-run cache of vector fonts by file name. Each font file is read once; a
// missing file falls back to "fonts/default.mvec" and then to the font built into the program
// ("__DEFAULT"). The platform data owns the one cache the text layout uses and registers it
// with SetShared; until then (and in tools and tests) a cache of the process's own serves.
#pragma once

#include <map>

#include "foundation/str.h"

class TMvecFont;

class TFontData {
public:
    TFontData() = default;
    ~TFontData();
    TFontData(TFontData const&) = delete;
    TFontData& operator=(TFontData const&) = delete;

    // The cached font for that name, loaded on the first request. Never null.
    TMvecFont* GetMvec(str name);

    // The cache text layout and drawing use. SetShared(null) goes back to the process's own.
    static TFontData* GetShared();
    static void SetShared(TFontData* cache);
    // Counts the SetShared calls: a layout made under another count may hold fonts of another
    // cache, even one since deleted at the same address.
    static unsigned SharedGeneration();

private:
    static TMvecFont* LoadFile(char const* name);
    static TMvecFont* NewDefaultFont();

    std::map<str, TMvecFont*> mFonts;  // owned
};
