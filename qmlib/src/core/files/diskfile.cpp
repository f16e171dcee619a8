// TDiskFileData: disk files through stdio, with safe replacement on write.
#include "files/diskfile.h"

#include "foundation/posixfiles.h"

// Reads and writes a disk file through one stdio stream, where closing is the step that makes a
// write take effect. For the two plain write modes Open starts a temporary file, Write fills it,
// and Close either moves it over the target or removes it. Reading and appending work on the named
// file directly. Read remembers its last byte so that Unget can push it back, and a seek forgets
// it.
TDiskFileData::~TDiskFileData() {
    Close();
}

bool TDiskFileData::Open(str location, eFileMode mode) {
    // Closing first finishes an earlier write, so its target is replaced before the new file is
    // opened.
    Close();
    if (location.empty())
        return false;
    if (mode == kFileWrite || mode == kFileWriteText) {
        mStream = qmOpenTempBeside(location, &mTempPath);
        mTarget = location;
    } else {
        char const* stdioMode = (mode == kFileAppend || mode == kFileAppendText) ? "a" : "r";
        mStream = fopen(location.c_str(), stdioMode);
    }
    return mStream != nullptr;
}

void TDiskFileData::Close() {
    if (!mStream)
        return;
    bool intact;
    if (mTempPath.empty()) {
        // The error flag must be read before fclose, after which the stream may not be touched.
        intact = !ferror(mStream);
        intact = (fclose(mStream) == 0) && intact;
    } else {
        intact = qmCloseTemp(mStream);
    }
    mStream = nullptr;
    mLastByte = -1;
    if (!mTempPath.empty()) {
        if (intact)
            qmReplaceFile(mTempPath, mTarget);
        else
            qmRemoveFile(mTempPath);
        // An empty path marks a stream without a temporary file, so it must be cleared before the
        // object is used again.
        mTempPath = str();
    }
}

void TDiskFileData::Unget() {
    if (mStream && mLastByte >= 0)
        ungetc(mLastByte, mStream);
    // Only one byte can be given back; a second Unget without a read between does nothing.
    mLastByte = -1;
}

int TDiskFileData::Seek(long offset, eFileSeek origin) {
    if (!mStream)
        return -1;
    mLastByte = -1;
    int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekEnd ? SEEK_END : SEEK_CUR;
    return fseek(mStream, offset, whence);
}

unsigned long TDiskFileData::Size() {
    if (!mStream)
        return 0;
    // The size is found by moving to the end, so the position is saved and then restored for the
    // next read or write.
    long saved = ftell(mStream);
    fseek(mStream, 0, SEEK_END);
    long size = ftell(mStream);
    fseek(mStream, saved, SEEK_SET);
    return size < 0 ? 0 : static_cast<unsigned long>(size);
}

long TDiskFileData::Tell() {
    return mStream ? ftell(mStream) : 0;
}

unsigned long TDiskFileData::Read(void* buffer, unsigned long count) {
    if (!mStream || count == 0)
        return 0;
    unsigned long got = fread(buffer, 1, count, mStream);
    if (got > 0)
        mLastByte = static_cast<unsigned char*>(buffer)[got - 1];
    return got;
}

unsigned long TDiskFileData::Write(void const* buffer, unsigned long count) {
    if (!mStream || count == 0)
        return 0;
    return fwrite(buffer, 1, count, mStream);
}

bool TDiskFileData::AtEOF() {
    // stdio sets this mark only once a read has tried to pass the end, so reading exactly the
    // remaining bytes leaves it false. A closed file counts as ended.
    return !mStream || feof(mStream);
}
