// TFileData: the back end behind an open TFile. A disk file, an archive entry or a memory
// block each implement it; the open mode and seek origin types are shared by all of them.
#pragma once

#include "foundation/str.h"

// 0 read, 1 read as text (archive and memory entries drop CR bytes), 2 and 3 write (create or
// truncate), 4 and 5 append (create or extend).
enum eFileMode {
    kFileRead = 0,
    kFileReadText = 1,
    kFileWrite = 2,
    kFileWriteText = 3,
    kFileAppend = 4,
    kFileAppendText = 5
};

// Seek origins: 0 from the current position, 1 from the start, 2 from the end.
enum eFileSeek {
    kSeekCurrent = 0,
    kSeekStart = 1,
    kSeekEnd = 2
};

class TFileData {
public:
    virtual ~TFileData() = default;
    virtual bool Open(str location, eFileMode mode) = 0;
    virtual void Close() = 0;
    // Steps back over the last byte read.
    virtual void Unget() = 0;
    // 0 on success.
    virtual int Seek(long offset, eFileSeek origin) = 0;
    virtual unsigned long Size() = 0;
    virtual long Tell() = 0;
    virtual unsigned long Read(void* buffer, unsigned long count) = 0;
    virtual unsigned long Write(void const* buffer, unsigned long count) = 0;
    virtual bool AtEOF() = 0;
};

// Where a seek inside an entry of the given size lands. A target beyond the end, or before the
// start, becomes the end; *clamped tells which happened.
inline unsigned int EntrySeekTarget(unsigned int position, unsigned int size, long offset,
                                    eFileSeek origin, bool* clamped) {
    long long target = position;
    if (origin == kSeekStart)
        target = offset;
    else if (origin == kSeekEnd)
        target = static_cast<long long>(size) + offset;
    else if (origin == kSeekCurrent)
        target = static_cast<long long>(position) + offset;
    *clamped = target < 0 || target > size;
    return *clamped ? size : static_cast<unsigned int>(target);
}
