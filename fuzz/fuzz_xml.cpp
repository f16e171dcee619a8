// XML of a known size, plain or "ZXML": from memory, as a resource file, and written back.
#include "files/xmlnode.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    auto bytes = reinterpret_cast<char const*>(data);
    TXmlNode fromMemory;
    fromMemory.ParseString(bytes, size);
    fromMemory.AsString();
    TXmlNode compressed;
    compressed.DecompressAndParse(bytes, size);
    TFuzzResource file("fuzz.xml", data, size);
    TXmlNode fromFile;
    fromFile.ParseFile("fuzz.xml");
    fromFile.AsString();
    return 0;
}
