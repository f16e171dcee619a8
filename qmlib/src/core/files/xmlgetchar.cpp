// The XML reader's byte sources.
#include "files/xmlgetchar.h"

#include "files/qmfile.h"

TGetCharFile::~TGetCharFile() {
    qm_close(mFile);
}

int TGetCharFile::DoGetChar() {
    return qm_getc(mFile);
}

int TGetCharFile::UngetChar(int c) {
    if (!mFile || qm_tell(mFile) <= 0)
        return -1;
    qm_seek(mFile, -1, kSeekCurrent);
    return c;
}

void TGetCharFile::Rewind() {
    qm_seek(mFile, 0, kSeekStart);
}

bool TGetCharFile::ReOpenAsBinary() {
    qm_close(mFile);
    mFile = qm_open(mName.c_str(), kFileRead);
    return mFile != nullptr;
}

TGetCharString::TGetCharString(char const* bytes, unsigned long length) : mBytes(bytes) {
    mNext = bytes;
    mEnd = bytes + length;
    mInMemory = true;
}

int TGetCharString::DoGetChar() {
    if (mNext >= mEnd)
        return -1;
    // As unsigned: a byte 0xff must not read as the end of the input.
    return static_cast<unsigned char>(*mNext++);
}

int TGetCharString::UngetChar(int c) {
    if (mNext == mBytes)
        return -1;
    --mNext;
    return c;
}
