// TDirectorySearch: walks the entries of one folder for the file system's scans. A folder that
// cannot be opened gives an empty search.
#pragma once

#include "foundation/str.h"

class TDirectorySearch {
public:
    explicit TDirectorySearch(char const* path);
    TDirectorySearch(TDirectorySearch const&) = delete;
    TDirectorySearch& operator=(TDirectorySearch const&) = delete;
    ~TDirectorySearch();

    // The next entry's name, skipping "." and "..". With isFolder, folders come too and
    // *isFolder says which; without it only files come. False at the end, and ever after.
    bool GetNextFile(str* name, bool* isFolder);

private:
    bool IsFolder(char const* name, unsigned char type) const;
    void Close();

    void* mDir = nullptr;  // DIR*
    str mPath;
};
