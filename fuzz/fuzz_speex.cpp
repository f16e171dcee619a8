// Speex sources (Ogg-encapsulated): headers, the "WAVESIZE" packet and the decoded stream,
// read in sequence and started again from position 0.
#include "fuzzsupport.h"
#include "sound/speexdatasource.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.spx", data, size);
    TSpeexDataSource source;
    if (!source.InitFromFile("fuzz.spx", false))
        return 0;
    source.GetSeconds();
    DecodeSound(source);
    char buffer[1000];
    source.Read(buffer, 0, sizeof buffer);
    return 0;
}
