// The lock on the user folder, held through an open descriptor until release or exit.
#include "files/userfolderlock.h"

#include "foundation/debug.h"
#include "foundation/posixfiles.h"

namespace {
int gHandle = -1;
str gFolder;
}  // namespace

TUserFolderLock::EResult TUserFolderLock::Take(str const& folder) {
    if (gHandle >= 0 && folder == gFolder) return kTaken;
    Release();
    if (folder.empty()) return kUnavailable;
    int handle = qmLockFile(folder + "/" + kFileName);
    if (handle == -1) return kHeldElsewhere;
    if (handle == -3) {
        WriteDbg("TUserFolderLock: %s/%s exists but is not a file that can be locked", folder.c_str(), kFileName);
        return kNotALockFile;
    }
    if (handle < 0) {
        WriteDbg("TUserFolderLock: %s cannot be locked; running without the lock", folder.c_str());
        return kUnavailable;
    }
    gHandle = handle;
    gFolder = folder;
    return kTaken;
}

void TUserFolderLock::Release() {
    qmUnlockFile(gHandle);
    gHandle = -1;
    gFolder = str();
}

bool TUserFolderLock::IsHeld() { return gHandle >= 0; }

// In lines short enough for a dialog, which does not wrap them.
str TUserFolderLock::RefusalMessage(str const& folder) {
    return str::getFormatted("The game cannot start.\n\n%s/%s\nkeeps a second copy of the game from running, but it "
                             "is not\na file the game can use (is it a folder?).\n\nRemove it and start the game "
                             "again.",
                             folder.c_str(), kFileName);
}
