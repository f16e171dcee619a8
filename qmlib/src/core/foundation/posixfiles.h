// The POSIX file services under the virtual file system: access checks, private folders,
// temporary files that replace their target on completion, and folder listings. Declared here
// for the file layer. Implemented in qmlib/src/linux/posixfiles.cpp.
#pragma once

#include <cstdio>
#include <vector>

#include "foundation/str.h"

bool qmCanRead(str const& path);
bool qmCanReadWrite(str const& path);
// True for a regular file (or a link to one); false for folders and missing paths.
bool qmIsFile(str const& path);
// Makes one folder private to the user (0700); true when it exists afterwards.
bool qmMakeFolder(str const& path);

// Opens a new private temporary file beside target for writing; null on failure.
FILE* qmOpenTempBeside(str const& target, str* tempPath);
// Flushes a temporary file's stream and the file itself to the disk and closes the stream;
// false when anything of it failed.
bool qmCloseTemp(FILE* stream);
// Moves a finished temporary file over its target, then flushes the folder so that the rename
// survives a power cut; on failure the temporary file is removed and the target is left as it
// was.
bool qmReplaceFile(str const& tempPath, str const& target);
void qmRemoveFile(str const& path);

struct TFolderEntry {
    str name;
    bool isFolder;
};
// Opens a file for reading at given offsets (close-on-exec, so no child process inherits it).
// The descriptor stays on the file that was opened even when another file is later renamed over
// its path, and reads through it move no shared file position, so threads may share it. -1 when
// the file cannot be opened.
int qmOpenForReadingAt(str const& path);
// Reads up to count bytes from offset, going on after interrupted and partial reads; the bytes
// read, fewer only where the file ends or a read fails.
unsigned long qmReadAt(int handle, void* buffer, unsigned long count, unsigned long offset);
// The size of the open file; 0 when it cannot be told.
unsigned long qmSizeOf(int handle);
void qmCloseHandle(int handle);

// The entries of a folder without "." and "..", sorted by name; empty when it cannot be read.
std::vector<TFolderEntry> qmListFolder(str const& path);

// Opens (creating it private) and locks the file for this process alone with flock, without
// waiting. The open descriptor, or -1 when another process holds the lock, -2 when the file
// cannot be made or the file system offers no locks, -3 when something of that name exists
// that cannot be opened as a file (a folder, a file this user may not write).
int qmLockFile(str const& path);
// Releases a lock qmLockFile took.
void qmUnlockFile(int handle);
