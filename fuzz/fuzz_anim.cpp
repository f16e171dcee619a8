// Animation files: the binary "ANIM" form (input with that magic) or else the XML description;
// a record that was read is written as a binary file and read back.
#include <cstring>
#include <string>

#include "animation/animationfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    bool binary = size >= 4 && memcmp(data, "ANIM", 4) == 0;
    char const* name = binary ? "fuzz.anm" : "fuzz.xml";
    TFuzzResource file(name, data, size);
    TAnimatedTextureData record;
    record.mFile = name;
    bool read = binary ? TAnimationFile::ReadAnm(name, record)
                       : TAnimationFile::ReadXml(name, record);
    if (!read)
        return 0;
    std::string written = TAnimationFile::WriteAnm(record);
    TFuzzResource again("again.anm", reinterpret_cast<uint8_t const*>(written.data()),
                        written.size());
    TAnimatedTextureData copy;
    copy.mFile = "again.anm";
    TAnimationFile::ReadAnm("again.anm", copy);
    return 0;
}
