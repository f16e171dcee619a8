// TFontData: loading fonts through the file layer, with the fallbacks, and the shared cache.
#include "text/fontdata.h"

#include <cstring>

#include "text/defaultfont.h"
#include "text/mvecfont.h"
#include "files/qmfile.h"

namespace {

// Finds vector fonts by name and owns them until the cache is destroyed. GetMvec tries the named
// file, then the default file, then the built-in bytes, and callers reach the cache in use through
// GetShared.
TFontData* gSharedFontData = nullptr;
unsigned gSharedGeneration = 0;

}  // namespace

TFontData::~TFontData() {
    // Pointers handed out by GetMvec end here. Fallbacks are loaded anew for each name, so no font
    // is deleted twice.
    for (auto& entry : mFonts) delete entry.second;
}

TFontData* TFontData::GetShared() {
    static TFontData processCache;
    return gSharedFontData ? gSharedFontData : &processCache;
}

void TFontData::SetShared(TFontData* cache) {
    gSharedFontData = cache;
    // Counts even when the same pointer is set again.
    ++gSharedGeneration;
}

unsigned TFontData::SharedGeneration() { return gSharedGeneration; }

TMvecFont* TFontData::GetMvec(str name) {
    auto found = mFonts.find(name);
    if (found != mFonts.end()) return found->second;
    TMvecFont* font = nullptr;
    if (name != "__DEFAULT") {
        font = LoadFile(name.c_str());
        if (!font) font = LoadFile("fonts/default.mvec");
    }
    if (!font) font = NewDefaultFont();
    // Stored under the requested name, so a missing file is looked for only once.
    mFonts[name] = font;
    return font;
}

TMvecFont* TFontData::NewDefaultFont() {
    auto* image = new unsigned char[kDefaultFontSize];
    std::memcpy(image, kDefaultFont, kDefaultFontSize);
    return new TMvecFont(image, kDefaultFontSize);
}

TMvecFont* TFontData::LoadFile(char const* name) {
    TFile* file = qm_open(name, kFileRead);
    if (!file) return nullptr;
    qm_seek(file, 0, kSeekEnd);
    long size = qm_tell(file);
    qm_seek(file, 0, kSeekStart);
    if (size < 0) size = 0;
    // An empty file still gets one byte of storage; the font is told the count really read, so a
    // short read exposes no unset bytes.
    auto* image = new unsigned char[size > 0 ? size : 1];
    unsigned long got = qm_read(file, image, (unsigned long)size);
    qm_close(file);
    return new TMvecFont(image, got);
}
