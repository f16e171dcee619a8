// TFile: a handle on a resource, opened by resource name rather than by disk path. The static
// part is the virtual file system: the map from lower-cased resource names to locations (a disk
// path, "@..." an archive entry, "&..." a memory block), filled by the resource scan.
//
// Start-up: the platform sets mUserDir, mCommonDir, mDesktopDir and mEarlyView, then calls
// ScanForResources(), which first has TPlatform::RegisterFiles() add the built-in memory files.
// At shutdown the platform calls ShutDownFileSystem().
#pragma once

#include <map>
#include <set>

#include "files/filedata.h"
#include "foundation/str.h"

class TFile {
public:
    TFile() = default;
    ~TFile();
    TFile(TFile const&) = delete;
    TFile& operator=(TFile const&) = delete;

    // Read modes need an existing resource; write and append modes make missing folders of
    // "user:", "common:" and "desktop:" paths. A write (mode 2 or 3) goes to a temporary file
    // that replaces the target only when it is closed intact.
    bool Open(str name, eFileMode mode);
    void Close();
    bool IsValid() const { return mData != nullptr; }

    unsigned long Read(void* buffer, unsigned long count);
    unsigned long Write(void const* buffer, unsigned long count);
    int Seek(long offset, eFileSeek origin);
    long Tell();
    unsigned long Size();
    bool AtEOF();
    void Unget();

    // The location of a name, or empty. With mustExist, names under "user:", "common:" and
    // "desktop:" must be readable and writable and excluded names are refused.
    static str TranslateResource(str name, bool mustExist);
    // True only when the name leads to a file that is really there.
    static bool Exists(str name);
    // Removes the temporary files beside a resource that writes of it left when they were
    // killed before closing (the target's name, ".tmp" and six characters chosen by mkstemp).
    // Only while this process holds the user folder's lock (TUserFolderLock).
    static void RemoveLeftoverTemporaries(str name);
    // The name that opens the file at a path the scan found: its "common:", "desktop:" or
    // "user:" name inside those folders, otherwise the path after "::".
    static str ResourceNameOfPath(str const& path);

    static void ScanForResources();
    static void ScanFolderForResources(str folder, str prefix);
    // Adds (or with add false removes) the blank-separated names of text to the exclusion
    // list; the word "-*" empties the list. True when a "-*" was met.
    static bool InternalAddFileMask(char const* text, bool add);
    // Enumerates registered names under prefix: start with an empty *name and call again with
    // the previous result until false. Without recursive, names in sub-folders are skipped.
    static bool GetNextFile(str prefix, str* name, bool recursive);
    static void AddMemoryFile(str name, void* data, unsigned int size);
    static void ShutDownFileSystem();

    static std::map<str, str> mResourceMap;
    static std::set<str> mIgnoredFiles;
    static str mUserDir;
    static str mCommonDir;
    static str mDesktopDir;
    static bool mEarlyView;

private:
    static str TranslateRootedName(str const& name, str const& rest, str const& root,
                                   bool mustExist);
    TFileData* mData = nullptr;
};
