// TFlatFile: reading "QMPK" archive tables and their entries.
#include "files/flatfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/debug.h"
#include "foundation/posixfiles.h"

std::vector<TFlatArchive> TFlatFile::mFlatFiles;

namespace {

// Guards mFlatFiles: entries may be opened on a worker thread while a scan appends archives.
std::mutex gFlatFilesLock;

struct TArchiveEntry {
    str name;
    long offset;
    long length;
};

// Reads the table from the start of the archive on, a block at a time: a table of some
// hundred entries is four reads an entry, each a call into the system when made on its own.
class TTableReader {
public:
    explicit TTableReader(TArchiveFile& archive) : mArchive(archive) {}

    bool Read(void* buffer, unsigned long count) {
        if (mPosition < mBlockStart || mPosition + count > mBlockStart + mBlock.size()) Fill(count);
        if (mPosition + count > mBlockStart + mBlock.size())
            return false;
        std::memcpy(buffer, mBlock.data() + (mPosition - mBlockStart), count);
        mPosition += count;
        return true;
    }

    bool ReadInt32(long* value) {
        unsigned char bytes[4];
        if (!Read(bytes, 4))
            return false;
        uint32_t word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
        *value = static_cast<int32_t>(word);
        return true;
    }

    // False when the table ends before the entry does.
    bool ReadEntry(TArchiveEntry* entry) {
        unsigned char nameLength;
        char name[256];
        if (!Read(&nameLength, 1) || !Read(name, nameLength))
            return false;
        if (!ReadInt32(&entry->offset) || !ReadInt32(&entry->length))
            return false;
        entry->name = str(name, nameLength);
        entry->name.downcase();
        return true;
    }

private:
    static constexpr unsigned long kBlockSize = 64 * 1024;

    // The block from the read position on, as much of it as the archive holds.
    void Fill(unsigned long count) {
        mBlock.resize(std::max(count, kBlockSize));
        mBlock.resize(mArchive.ReadAt(mBlock.data(), mBlock.size(), mPosition));
        mBlockStart = mPosition;
    }

    TArchiveFile& mArchive;
    unsigned long mPosition = 0;
    std::vector<unsigned char> mBlock;
    unsigned long mBlockStart = 0;
};

bool LiesInside(TArchiveEntry const& entry, unsigned long archiveSize) {
    return entry.offset >= 0 && entry.length >= 0 &&
           static_cast<unsigned long>(entry.offset) + entry.length <= archiveSize;
}

// The entries of the table (after the magic) whose data lie wholly inside the file, up to where
// the table ends; false when the table was cut short or an entry pointed outside the file.
bool ReadTable(TTableReader& table, unsigned long size, std::vector<TArchiveEntry>* entries) {
    long count;
    if (!table.ReadInt32(&count))
        return false;
    bool intact = true;
    for (long i = 0; i < count; ++i) {
        TArchiveEntry entry;
        if (!table.ReadEntry(&entry))
            return false;
        if (LiesInside(entry, size))
            entries->push_back(entry);
        else
            intact = false;
    }
    return intact;
}

// An archive must be a file of its own: one whose name an archive entry took over would open
// itself through itself without end.
bool RefuseNestedArchive(str const& archiveName) {
    str location = TFile::TranslateResource(archiveName, true);
    if (location.empty() || location[0] != '@')
        return false;
    WriteDbg("TFlatFile: %s names an archive entry, not a file; archive refused",
             archiveName.c_str());
    return true;
}

// An entry that takes over its own archive's name would stand for the archive in every later
// look-up of that name.
bool NamesItsOwnArchive(std::vector<TArchiveEntry> const& entries, str archiveName) {
    archiveName.downcase();
    for (TArchiveEntry const& entry : entries) {
        if (entry.name == archiveName) {
            WriteDbg("TFlatFile: %s has an entry of its own name; archive refused", archiveName.c_str());
            return true;
        }
    }
    return false;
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

// The table and, later, every entry are read through the one file opened here.
void TFlatFile::ReadFlatFile(std::map<str, str>& resourceMap, str archiveName) {
    if (RefuseNestedArchive(archiveName))
        return;
    std::shared_ptr<TArchiveFile> archive = TArchiveFile::Open(archiveName);
    if (!archive)
        return;
    TTableReader table(*archive);
    char magic[4];
    if (!table.Read(magic, 4) || memcmp(magic, "QMPK", 4) != 0) {
        WriteDbg("TFlatFile: %s is not a QMPK archive", archiveName.c_str());
        return;
    }
    std::vector<TArchiveEntry> entries;
    if (!ReadTable(table, archive->Size(), &entries))
        WriteDbg("TFlatFile: damaged archive table in %s, only its %zu whole entries registered",
                 archiveName.c_str(), entries.size());
    if (NamesItsOwnArchive(entries, archiveName))
        return;
    int index;
    {
        std::lock_guard<std::mutex> lock(gFlatFilesLock);
        index = static_cast<int>(mFlatFiles.size());
        mFlatFiles.push_back({archiveName, archive});
    }
    for (TArchiveEntry const& entry : entries) {
        if (!entry.name.empty())
            resourceMap[entry.name] =
                str::getFormatted("@%d:%ld,%ld", index, entry.offset, entry.length);
    }
}

void TFlatFile::CloseFlatFiles() {
    std::lock_guard<std::mutex> lock(gFlatFilesLock);
    for (TFlatArchive& archive : mFlatFiles)
        archive.file.reset();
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
    {
        std::lock_guard<std::mutex> lock(gFlatFilesLock);
        if (static_cast<size_t>(index) >= mFlatFiles.size())
            return false;
        mArchive = mFlatFiles[index].file;
    }
    if (!mArchive)
        return false;
    mMode = mode;
    mOffset = static_cast<unsigned int>(offset);
    mLength = static_cast<unsigned int>(length);
    mPosition = 0;
    mAtEnd = false;
    return true;
}

void TFlatFile::Close() {
    mLength = 0;
    mPosition = 0;
    mArchive.reset();
    mAtEnd = true;
}

void TFlatFile::Unget() {
    if (mPosition == 0)
        return;
    --mPosition;
    mAtEnd = false;
}

int TFlatFile::Seek(long offset, eFileSeek origin) {
    bool clamped;
    mPosition = EntrySeekTarget(mPosition, mLength, offset, origin, &clamped);
    if (!clamped)
        mAtEnd = false;
    return 0;
}

unsigned long TFlatFile::Read(void* buffer, unsigned long count) {
    if (!mArchive)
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
    unsigned long got = mArchive->ReadAt(out, count, static_cast<unsigned long>(mOffset) + mPosition);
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
        unsigned long got = mArchive->ReadAt(buffer + stored, want, static_cast<unsigned long>(mOffset) + mPosition);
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
