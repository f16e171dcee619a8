// DFileBase's integer readers and DFileTFile over the engine's resource file.
#include "util/dfile.h"

#include <string>

#include "util/zrlog.h"

uint16_t DFileBase::Get16LH() {
    unsigned char b[2] = {0, 0};
    Read(b, sizeof b);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t DFileBase::Get32LH() {
    unsigned char b[4] = {0, 0, 0, 0};
    Read(b, sizeof b);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint32_t DFileBase::Get32HL() {
    unsigned char b[4] = {0, 0, 0, 0};
    Read(b, sizeof b);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

str DFileBase::GetPstring() {
    uint16_t length = Get16LH();
    std::string text;
    text.reserve(length);
    for (uint16_t i = 0; i < length; ++i) {
        char c = 0;
        Read(&c, 1);
        text += c;
    }
    return str(text.data(), text.size());
}

DFileTFile::~DFileTFile() {
    Close();
}

bool DFileTFile::Open(char const* fileName, FMODE fileMode) {
    Close();
    name = fileName;
    mode = fileMode;
    isOpen = mFile.Open(name, kFileRead);
    if (!isOpen)
        LOGFAIL("Failed to open (%s)\n", fileName ? fileName : "");
    return isOpen;
}

bool DFileTFile::Read(void* buffer, unsigned long count) {
    return mFile.Read(buffer, count) == count;
}

bool DFileTFile::Write(void const* buffer, unsigned long count) {
    return mFile.Write(buffer, count) == count;
}

long long DFileTFile::Tell() const {
    return mFile.Tell();
}

long long DFileTFile::Size() const {
    return static_cast<long long>(mFile.Size());
}

bool DFileTFile::SetLength(long long length) {
    mFile.Seek(static_cast<int32_t>(length), kSeekStart);
    return true;
}

bool DFileTFile::Seek(long long position) {
    mFile.Seek(static_cast<int32_t>(position), kSeekStart);
    return Tell() == position;
}

bool DFileTFile::SeekForward(long long delta) {
    long long before = Tell();
    mFile.Seek(static_cast<int32_t>(delta), kSeekCurrent);
    return Tell() == before + delta;
}

// Also true at the last byte, before any read has run past it: disk files only report the end
// after a short read, archive and memory files as soon as the position reaches it.
bool DFileTFile::AtEnd() const {
    return mFile.AtEOF() || Tell() >= Size();
}

void DFileTFile::Close() {
    if (!isOpen)
        return;
    isOpen = false;
    mFile.Close();
}
