// A private home for one test: a temporary folder that HOME points at, with XDG_DATA_HOME its
// "data" subfolder, so nothing the code under test saves reaches the real user's folders. Both
// variables get their earlier values back and the folder is removed when the home goes.
#pragma once

#include <cstdlib>
#include <string>

#include "savedenvironmentvariable.h"
#include "tempfolder.h"

class PrivateHome {
public:
    explicit PrivateHome(std::string const& prefix = "qmhome-")
        : mHome("HOME"), mDataHome("XDG_DATA_HOME"), mFolder(prefix) {
        if (!mFolder.made()) return;
        setenv("HOME", mFolder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (mFolder / "data").c_str(), 1);
    }

    bool made() const { return mFolder.made(); }
    std::string const& path() const { return mFolder.path(); }

private:
    // Declared first so they are restored after the folder is removed.
    SavedEnvironmentVariable mHome, mDataHome;
    TempFolder mFolder;
};
