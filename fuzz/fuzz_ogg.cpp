// Ogg Vorbis sources, streamed from the file or held in memory (the first byte chooses),
// decoded from the start, from a later position and to the end.
#include "fuzzsupport.h"
#include "sound/oggdatasource.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    unsigned char selector = TakeSelector(data, size);
    TFuzzResource file("fuzz.ogg", data, size);
    TOggDataSource source;
    if (!source.InitFromFile("fuzz.ogg", selector & 1))
        return 0;
    source.GetRawLength();
    source.GetSeconds();
    unsigned decoded = DecodeSound(source);
    char buffer[1000];
    source.Read(buffer, decoded / 2, sizeof buffer);
    source.Read(buffer, 0, sizeof buffer);
    return 0;
}
