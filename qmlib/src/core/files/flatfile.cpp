// TFlatFile: reading "QMPK" archive tables and their entries.
#include "files/flatfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/debug.h"
#include "foundation/posixfiles.h"

std::vector<str> TFlatFile::mFlatFiles;

namespace {

// Guards mFlatFiles: entries may be opened on a worker thread while a scan appends archives.
std::mutex gFlatFilesLock;

struct TArchiveEntry {
    str name;
    long offset;
    long length;
};

bool ReadInt32(TFile& file, long* value) {
    unsigned char bytes[4];
    if (file.Read(bytes, 4) != 4)
        return false;
    uint32_t word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
    *value = static_cast<int32_t>(word);
    return true;
}

// False when the table ends before the entry does.
bool ReadEntry(TFile& file, TArchiveEntry* entry) {
    unsigned char nameLength;
    char name[256];
    if (file.Read(&nameLength, 1) != 1 || file.Read(name, nameLength) != nameLength)
        return false;
    if (!ReadInt32(file, &entry->offset) || !ReadInt32(file, &entry->length))
        return false;
    entry->name = str(name, nameLength);
    entry->name.downcase();
    return true;
}

bool LiesInside(TArchiveEntry const& entry, unsigned long archiveSize) {
    return entry.offset >= 0 && entry.length >= 0 &&
           static_cast<unsigned long>(entry.offset) + entry.length <= archiveSize;
}

// The entries of the table whose data lie wholly inside the file, up to where the table ends;
// false when the table was cut short or an entry pointed outside the file.
bool ReadTable(TFile& file, std::vector<TArchiveEntry>* entries) {
    unsigned long size = file.Size();
    long count;
    if (!ReadInt32(file, &count))
        return false;
    bool intact = true;
    for (long i = 0; i < count; ++i) {
        TArchiveEntry entry;
        if (!ReadEntry(file, &entry))
            return false;
        if (LiesInside(entry, size))
            entries->push_back(entry);
        else
            intact = false;
    }
    return intact;
}

}  // namespace

void TFlatFile::InitFlatFiles(str folder, std::map<str, str>& resourceMap) {
    std::vector<str> archives;
    for (TFolderEntry const& entry : qmListFolder(folder)) {
        if (entry.name.find(".qmp") != str::npos)
            archives.push_back(entry.name);
    }
    std::sort(archives.begin(), archives.end());
    // Each archive is read from the folder it lies in.
    for (str const& name : archives)
        ReadFlatFile(resourceMap, TFile::ResourceNameOfPath(folder + "/" + name));
}

void TFlatFile::ReadFlatFile(std::map<str, str>& resourceMap, str archiveName) {
    TFile archive;
    if (!archive.Open(archiveName, kFileRead))
        return;
    char magic[4];
    if (archive.Read(magic, 4) != 4 || memcmp(magic, "QMPK", 4) != 0) {
        WriteDbg("TFlatFile: %s is not a QMPK archive", archiveName.c_str());
        return;
    }
    std::vector<TArchiveEntry> entries;
    if (!ReadTable(archive, &entries))
        WriteDbg("TFlatFile: damaged archive table in %s, only its %zu whole entries registered",
                 archiveName.c_str(), entries.size());
    int index;
    {
        std::lock_guard<std::mutex> lock(gFlatFilesLock);
        index = static_cast<int>(mFlatFiles.size());
        mFlatFiles.push_back(archiveName);
    }
    for (TArchiveEntry const& entry : entries) {
        if (!entry.name.empty())
            resourceMap[entry.name] =
                str::getFormatted("@%d:%ld,%ld", index, entry.offset, entry.length);
    }
}

TFlatFile::~TFlatFile() {
    Close();
}

bool TFlatFile::Open(str location, eFileMode mode) {
    Close();
    if (mode >= kFileWrite)
        return false;
    int index;
    long offset, length;
    if (sscanf(location.c_str(), "@%d:%ld,%ld", &index, &offset, &length) != 3 || index < 0 ||
        offset < 0 || length < 0)
        return false;
    str archiveName;
    {
        std::lock_guard<std::mutex> lock(gFlatFilesLock);
        if (static_cast<size_t>(index) >= mFlatFiles.size())
            return false;
        archiveName = mFlatFiles[index];
    }
    if (!mArchive.Open(archiveName, kFileRead))
        return false;
    mMode = mode;
    mOffset = static_cast<unsigned int>(offset);
    mLength = static_cast<unsigned int>(length);
    mPosition = 0;
    mAtEnd = false;
    SeekArchive();
    return true;
}

void TFlatFile::Close() {
    mLength = 0;
    mPosition = 0;
    mArchive.Close();
    mAtEnd = true;
}

void TFlatFile::Unget() {
    if (mPosition == 0)
        return;
    --mPosition;
    mAtEnd = false;
    SeekArchive();
}

int TFlatFile::Seek(long offset, eFileSeek origin) {
    bool clamped;
    mPosition = EntrySeekTarget(mPosition, mLength, offset, origin, &clamped);
    if (!clamped)
        mAtEnd = false;
    SeekArchive();
    return 0;
}

void TFlatFile::SeekArchive() {
    mArchive.Seek(static_cast<long>(mOffset) + mPosition, kSeekStart);
}

unsigned long TFlatFile::Read(void* buffer, unsigned long count) {
    if (!mArchive.IsValid())
        return 0;
    unsigned long remaining = mLength - mPosition;
    if (count > remaining) {
        count = remaining;
        mAtEnd = true;
    }
    if (count == 0)
        return 0;
    auto out = static_cast<unsigned char*>(buffer);
    if (mMode == kFileReadText)
        return ReadText(out, count);
    unsigned long got = mArchive.Read(out, count);
    mPosition += got;
    if (got < count)
        mAtEnd = true;
    return got;
}

// Reads until count bytes other than CR are stored or the entry ends.
unsigned long TFlatFile::ReadText(unsigned char* buffer, unsigned long count) {
    unsigned long stored = 0;
    while (stored < count && mPosition < mLength) {
        unsigned long want = std::min<unsigned long>(count - stored, mLength - mPosition);
        unsigned long got = mArchive.Read(buffer + stored, want);
        if (got == 0) {
            mAtEnd = true;
            break;
        }
        mPosition += got;
        unsigned char* from = buffer + stored;
        unsigned char* end = std::remove(from, from + got, static_cast<unsigned char>('\r'));
        stored += end - from;
    }
    return stored;
}
