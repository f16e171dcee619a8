// TDirectorySearch on readdir. The entry type comes from readdir where the file system gives
// it; for unknown types and symbolic links stat decides, so a link to a folder is a folder.
#include "linux/directorysearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

TDirectorySearch::TDirectorySearch(char const* path) : mPath(path) {
    if (path) mDir = opendir(path);
}

TDirectorySearch::~TDirectorySearch() { Close(); }

void TDirectorySearch::Close() {
    if (mDir) closedir(static_cast<DIR*>(mDir));
    mDir = nullptr;
}

bool TDirectorySearch::IsFolder(char const* name, unsigned char type) const {
    if (type == DT_DIR) return true;
    if (type != DT_UNKNOWN && type != DT_LNK) return false;
    str full = mPath + "/" + name;
    struct stat info;
    return stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool TDirectorySearch::GetNextFile(str* name, bool* isFolder) {
    while (mDir) {
        dirent* entry = readdir(static_cast<DIR*>(mDir));
        if (!entry) break;
        char const* entryName = entry->d_name;
        if (strcmp(entryName, ".") == 0 || strcmp(entryName, "..") == 0) continue;
        bool folder = IsFolder(entryName, entry->d_type);
        if (folder && !isFolder) continue;
        if (isFolder) *isFolder = folder;
        if (name) *name = entryName;
        return true;
    }
    Close();
    return false;
}
