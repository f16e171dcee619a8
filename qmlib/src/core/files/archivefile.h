// TArchiveFile: a packed archive held open from the reading of its table to the end of the run,
// so that its entries are read from the very file whose table was read. A rebuild that renames a
// new archive over the path of a running game's leaves the game reading the one it started with,
// where opening the path again for each entry read the new file at the old table's offsets.
#pragma once

#include <memory>
#include <mutex>

#include "files/file.h"

class TArchiveFile {
public:
    // The archive behind a resource name (a disk file or a memory file), held open; null when it
    // cannot be opened or the name is an archive's entry.
    static std::shared_ptr<TArchiveFile> Open(str const& archiveName);

    TArchiveFile() = default;
    ~TArchiveFile();
    TArchiveFile(TArchiveFile const&) = delete;
    TArchiveFile& operator=(TArchiveFile const&) = delete;

    // Up to count bytes from offset; fewer where the file ends. Any thread may read at once.
    unsigned long ReadAt(void* buffer, unsigned long count, unsigned long offset);
    // The size when the archive was opened.
    unsigned long Size() const { return mSize; }

private:
    int mHandle = -1;    // a disk file's descriptor
    TFile mMemory;       // otherwise the memory file, read under mMemoryLock
    std::mutex mMemoryLock;
    unsigned long mSize = 0;
};
