// POSIX implementation of the file services the virtual file system needs.
#include "foundation/posixfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "linux/directorysearch.h"

// Wraps POSIX file calls so that failure comes back as a return value. A file is replaced in
// steps: qmOpenTempBeside makes a temporary file, the caller writes to it, qmCloseTemp forces it
// to disk, and qmReplaceFile renames it over the target. That order keeps the old contents in
// place until the new ones are complete. Positioned reads and locks work on plain descriptors,
// where a negative handle means none.
bool qmCanRead(str const& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

bool qmCanReadWrite(str const& path) {
    return !path.empty() && access(path.c_str(), R_OK | W_OK) == 0;
}

bool qmIsFile(str const& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool qmMakeFolder(str const& path) {
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    struct stat info;
    // An existing folder counts as success, but a plain file of that name does not.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FILE* qmOpenTempBeside(str const& target, str* tempPath) {
    str pattern = target + ".tmpXXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable copy including the terminating
    // null.
    std::vector<char> name(pattern.c_str(), pattern.c_str() + pattern.length() + 1);
    int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "w");
    if (!stream) {
        close(fd);
        unlink(name.data());
        return nullptr;
    }
    *tempPath = name.data();
    return stream;
}

namespace {
// A file system that cannot flush a kind of file says so with EINVAL; there is nothing more
// to wait for then.
bool flushedToDisk(int fd) {
    return fsync(fd) == 0 || errno == EINVAL;
}

void flushFolderOf(str const& path) {
    unsigned int slash = path.find('/', str::kFindBackwards);
    // "save/a.dat" gives "save", "/a.dat" gives "/" and "a.dat" gives ".".
    str folder = slash == str::npos ? str(".") : slash == 0 ? str("/") : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    flushedToDisk(fd);
    close(fd);
}
}  // namespace

bool qmCloseTemp(FILE* stream) {
    // fflush must come before fsync, which sees only what has left the stream's own buffer.
    bool written = fflush(stream) == 0 && !ferror(stream) && flushedToDisk(fileno(stream));
    // fclose stands first so that the stream is closed even after a failed write.
    return fclose(stream) == 0 && written;
}

bool qmReplaceFile(str const& tempPath, str const& target) {
    if (rename(tempPath.c_str(), target.c_str()) == 0) {
        // The rename is an entry in the folder, so the folder needs its own flush to survive a
        // power loss.
        flushFolderOf(target);
        return true;
    }
    unlink(tempPath.c_str());
    return false;
}

void qmRemoveFile(str const& path) {
    unlink(path.c_str());
}

int qmOpenForReadingAt(str const& path) {
    return path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

unsigned long qmReadAt(int handle, void* buffer, unsigned long count, unsigned long offset) {
    auto out = static_cast<char*>(buffer);
    unsigned long done = 0;
    while (handle >= 0 && done < count) {
        // pread may return less than asked, so the loop continues from what has arrived; end of
        // file or an error leaves a short count.
        ssize_t got = pread(handle, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

unsigned long qmSizeOf(int handle) {
    struct stat info;
    return handle >= 0 && fstat(handle, &info) == 0 && info.st_size > 0 ? static_cast<unsigned long>(info.st_size) : 0;
}

void qmCloseHandle(int handle) {
    if (handle >= 0)
        close(handle);
}

std::vector<TFolderEntry> qmListFolder(str const& path) {
    std::vector<TFolderEntry> entries;
    TDirectorySearch search(path.c_str());
    str name;
    bool isFolder;
    while (search.GetNextFile(&name, &isFolder))
        entries.push_back({name, isFolder});
    std::sort(entries.begin(), entries.end(),
              [](TFolderEntry const& a, TFolderEntry const& b) { return a.name < b.name; });
    return entries;
}

int qmLockFile(str const& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        struct stat info;
        // Returns -3 if something exists at the path but cannot be opened, otherwise -2; lstat
        // also counts a dangling link.
        return lstat(path.c_str(), &info) == 0 ? -3 : -2;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    // Saved first because close may change errno; -1 means the lock is held elsewhere.
    int reason = errno;
    close(fd);
    return reason == EWOULDBLOCK ? -1 : -2;
}

void qmUnlockFile(int handle) {
    // Closing the descriptor releases the flock; the lock file itself stays.
    if (handle >= 0)
        close(handle);
}
