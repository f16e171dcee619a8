// TArchiveFile: an archive's disk file read at offsets through one descriptor, or its memory file.
#include "files/archivefile.h"

#include "foundation/posixfiles.h"

// Turns a resource name into one open file and serves reads at offsets from it. Open chooses by
// the first character of the translated location: "&" opens the memory file, anything else that is
// not refused opens a descriptor. ReadAt later tells the two apart by mHandle, which stays -1 for
// a memory file.
std::shared_ptr<TArchiveFile> TArchiveFile::Open(str const& archiveName) {
    str location = TFile::TranslateResource(archiveName, true);
    if (location.empty() || location[0] == '@')
        return nullptr;
    auto archive = std::make_shared<TArchiveFile>();
    if (location[0] == '&') {
        if (!archive->mMemory.Open(archiveName, kFileRead))
            return nullptr;
        archive->mSize = archive->mMemory.Size();
        return archive;
    }
    archive->mHandle = qmOpenForReadingAt(location);
    if (archive->mHandle < 0)
        return nullptr;
    archive->mSize = qmSizeOf(archive->mHandle);
    return archive;
}

TArchiveFile::~TArchiveFile() {
    qmCloseHandle(mHandle);
}

unsigned long TArchiveFile::ReadAt(void* buffer, unsigned long count, unsigned long offset) {
    if (mHandle >= 0)
        return qmReadAt(mHandle, buffer, count, offset);
    // The memory file has a single position, so the seek and the read must happen under one lock.
    std::lock_guard<std::mutex> lock(mMemoryLock);
    // Tell catches a seek that reports success but lands elsewhere, which would return bytes from
    // the wrong place.
    if (mMemory.Seek(static_cast<long>(offset), kSeekStart) != 0 || mMemory.Tell() != static_cast<long>(offset))
        return 0;
    return mMemory.Read(buffer, count);
}
