// The per-user, all-users and desktop folders on Linux, after the XDG base directories: the
// per-user folder is $XDG_DATA_HOME/<game> (default ~/.local/share/<game>), the all-users
// folder its sub-folder "common", the desktop the user's XDG desktop folder or ~/Desktop.
#pragma once

#include "foundation/str.h"

struct TUserFolders {
    str user;
    str common;
    str desktop;
};

// Finds the folders for the game's folder name and creates the per-user and all-users ones
// (private to the user) when missing. A folder that cannot be found stays empty.
TUserFolders qmFindUserFolders(str const& gameFolderName);
