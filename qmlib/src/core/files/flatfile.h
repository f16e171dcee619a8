// TFlatFile: the TFile back end for one entry of a packed "QMPK" archive (".qmp"). The static
// part reads the archives' tables and registers their entries as resource names.
//
// Archive layout (little-endian): "QMPK", entry count (int32), then per entry a name length
// (uint8), the name bytes, the entry's offset from the start of the file (int32) and its
// length (int32). Entry locations are "@<archive index>:<offset>,<length>". Each archive is held
// open from its scan on (TArchiveFile), and its entries are read from that file.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "files/archivefile.h"
#include "files/file.h"
#include "files/filedata.h"

// An archive read so far: its resource name and its file, held open for its entries.
struct TFlatArchive {
    str name;
    std::shared_ptr<TArchiveFile> file;
};

class TFlatFile : public TFileData {
public:
    ~TFlatFile() override;
    bool Open(str location, eFileMode mode) override;
    void Close() override;
    void Unget() override;
    int Seek(long offset, eFileSeek origin) override;
    unsigned long Size() override { return mLength; }
    long Tell() override { return mPosition; }
    unsigned long Read(void* buffer, unsigned long count) override;
    unsigned long Write(void const*, unsigned long) override { return 0; }
    bool AtEOF() override { return mAtEnd; }

    // Reads every archive of a folder (names containing ".qmp", in byte order, so a later
    // archive replaces the entries of an earlier one).
    static void InitFlatFiles(str folder, std::map<str, str>& resourceMap);
    // Reads one archive's table and registers its entries. A damaged table (cut short, or an
    // entry outside the file) is refused whole with a log line.
    static void ReadFlatFile(std::map<str, str>& resourceMap, str archiveName);

    // Lets the archives go (an entry still open keeps its own); their names and indexes stay.
    static void CloseFlatFiles();

    // The archives read so far; locations refer to them by index.
    static std::vector<TFlatArchive> mFlatFiles;

private:
    unsigned long ReadText(unsigned char* buffer, unsigned long count);

    std::shared_ptr<TArchiveFile> mArchive;
    int mMode = kFileRead;
    unsigned int mOffset = 0;
    unsigned int mLength = 0;
    unsigned int mPosition = 0;
    bool mAtEnd = true;
};
