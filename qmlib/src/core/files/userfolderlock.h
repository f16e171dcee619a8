// TUserFolderLock: one running copy of the game per user folder. The copy that starts first
// locks the file "running.lock" in the folder; another copy finds it locked and ends without
// writing anything. Work that must not race another copy (removing the temporary files a
// killed save left) happens only while the lock is held.
#pragma once

#include "foundation/str.h"

class TUserFolderLock {
public:
    enum EResult { kTaken, kHeldElsewhere, kUnavailable, kNotALockFile };

    // Locks the folder for this process; taking it again for the same folder is kTaken.
    // kUnavailable when the folder cannot be locked at all (no folder, a file system without
    // locks): the game then runs without the lock. kNotALockFile when "running.lock" is there
    // but is no file this process can lock (a folder of that name): the game must not start,
    // as every copy would run without the lock.
    static EResult Take(str const& folder);
    static void Release();
    static bool IsHeld();
    // The message that tells the player why the game cannot start when the lock is kNotALockFile.
    static str RefusalMessage(str const& folder);

    static constexpr char kFileName[] = "running.lock";
};
