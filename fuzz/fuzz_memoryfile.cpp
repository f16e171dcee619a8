// Memory files read line by line with qm_gets, byte by byte with qm_getc and qm_ungetc, and
// with seeks. The first byte picks the open mode and the line buffer's size.
#include "files/qmfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    unsigned char selector = TakeSelector(data, size);
    eFileMode mode = selector & 1 ? kFileReadText : kFileRead;
    // A buffer of one byte holds only the NUL: no line ever advances, as with fgets.
    int lineSize = 2 + (selector >> 1) % 63;
    TFuzzResource resource("fuzz.txt", data, size);
    TFile* file = qm_open("fuzz.txt", mode);
    if (!file)
        return 0;
    char line[64];
    while (qm_gets(file, line, lineSize)) {
    }
    qm_read(file, nullptr, 0);
    qm_seek(file, 0, kSeekStart);
    for (int steps = 0; qm_getc(file) >= 0; ++steps)
        if (steps % 7 == 3)
            qm_ungetc(file);
    qm_seek(file, -static_cast<long>(selector), kSeekEnd);
    qm_read(file, line, sizeof line);
    qm_seek(file, static_cast<long>(size) + 5, kSeekCurrent);
    qm_eof(file);
    qm_tell(file);
    qm_close(file);
    return 0;
}
