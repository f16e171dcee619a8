// TMemoryFile: the TFile back end for a read-only block of memory compiled into the program,
// registered under a resource name with the location "&<address>,<size>".
#pragma once

#include <map>

#include "files/filedata.h"

class TMemoryFile : public TFileData {
public:
    bool Open(str location, eFileMode mode) override;
    void Close() override;
    void Unget() override;
    int Seek(long offset, eFileSeek origin) override;
    unsigned long Size() override { return mSize; }
    long Tell() override { return mPosition; }
    unsigned long Read(void* buffer, unsigned long count) override;
    unsigned long Write(void const*, unsigned long) override { return 0; }
    bool AtEOF() override { return mPosition == mSize; }

    // Registers a block under a name, or with a null data pointer removes the name.
    static void AddFile(std::map<str, str>& resourceMap, str name, void* data, unsigned int size);

private:
    unsigned char const* mData = nullptr;
    unsigned int mPosition = 0;
    unsigned int mSize = 0;
    int mMode = kFileRead;
};
