// "QMPK" archive tables: the table is registered, then every entry is opened and read whole,
// as binary and as text, with seeks and steps back.
#include <map>
#include <vector>

#include "files/file.h"
#include "files/flatfile.h"
#include "fuzzsupport.h"

namespace {
void ReadEntry(str const& name, eFileMode mode) {
    TFile entry;
    if (!entry.Open(name, mode))
        return;
    char buffer[256];
    while (entry.Read(buffer, sizeof buffer) > 0) {
    }
    entry.Seek(-3, kSeekEnd);
    entry.Unget();
    entry.Read(buffer, 7);
    entry.Seek(1, kSeekCurrent);
    entry.Tell();
    entry.AtEOF();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFile::ShutDownFileSystem();
    TFlatFile::mFlatFiles.clear();
    TFuzzResource archive("fuzz.qmp", data, size);
    TFlatFile::ReadFlatFile(TFile::mResourceMap, "fuzz.qmp");
    std::vector<str> entries;
    for (auto const& [name, location] : TFile::mResourceMap)
        if (!location.empty() && location[0] == '@' && entries.size() < 64)
            entries.push_back(name);
    for (str const& name : entries) {
        ReadEntry(name, kFileRead);
        ReadEntry(name, kFileReadText);
    }
    return 0;
}
