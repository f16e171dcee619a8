// The movie host's private folders: "qmflash-<process id>-XXXXXX".
#include "online/flashfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/debug.h"

namespace {

char const kPrefix[] = "qmflash-";

std::string TempFolder() {
    char const* base = getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// The process id in a folder name of the host's form; 0 when the name is not of that form.
pid_t ProcessOfFolder(char const* name) {
    size_t const prefix = sizeof kPrefix - 1;
    if (std::strncmp(name, kPrefix, prefix) != 0) return 0;
    char* end = nullptr;
    long pid = std::strtol(name + prefix, &end, 10);
    if (end == name + prefix || *end != '-' || std::strlen(end + 1) != 6 || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

bool IsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The folder's plain files and then the folder, read through a descriptor of the folder itself
// so that a link put in its place is never followed.
bool RemoveFolder(int parent, char const* name) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    DIR* folder = fstat(fd, &info) == 0 && info.st_uid == getuid() ? fdopendir(fd) : nullptr;
    if (!folder) {
        close(fd);
        return false;
    }
    while (dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(folder);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

std::string qmMakeFlashFolder() {
    std::string name = TempFolder() + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(name.data())) return name;
    WriteDbg("TFlashHost: cannot make a private folder in %s: %s", TempFolder().c_str(), std::strerror(errno));
    return std::string();
}

void qmRemoveAbandonedFlashFolders() {
    std::string const base = TempFolder();
    int parent = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    DIR* folder = fdopendir(parent);
    if (!folder) {
        close(parent);
        return;
    }
    while (dirent* entry = readdir(folder)) {
        pid_t pid = ProcessOfFolder(entry->d_name);
        struct stat info {};
        if (pid == 0 || pid == getpid() || !IsGone(pid)) continue;
        if (fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != getuid())
            continue;
        if (RemoveFolder(parent, entry->d_name))
            WriteDbg("TFlashHost: removed %s/%s, left by a run that was ended before it could", base.c_str(),
                     entry->d_name);
    }
    closedir(folder);
}
