// TDiskFileData: the TFile back end for a file on disk, over a C stdio stream. A write opened
// with mode 2 or 3 goes to a temporary file beside the target, which replaces the target only
// when the file is closed without a write error, so a crash never leaves a half-written file.
#pragma once

#include <cstdio>

#include "files/filedata.h"

class TDiskFileData : public TFileData {
public:
    ~TDiskFileData() override;
    bool Open(str location, eFileMode mode) override;
    void Close() override;
    void Unget() override;
    int Seek(long offset, eFileSeek origin) override;
    unsigned long Size() override;
    long Tell() override;
    unsigned long Read(void* buffer, unsigned long count) override;
    unsigned long Write(void const* buffer, unsigned long count) override;
    bool AtEOF() override;

private:
    FILE* mStream = nullptr;
    int mLastByte = -1;
    str mTarget;    // the file a temporary write replaces when closed
    str mTempPath;  // empty unless writing through a temporary file
};
