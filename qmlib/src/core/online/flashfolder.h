// The movie host's private folders in the temporary folder (TMPDIR, else /tmp): one for each
// movie, mode 0700 with an unguessable name that carries the process's id, so that a later run
// can tell the folders of a run that was killed (and so could not remove its own) from those of
// a run still going.
#pragma once

#include <string>

// A new private folder; empty, with a log line, when none can be made.
std::string qmMakeFlashFolder();
// Removes the host's folders whose process is gone: only folders with the host's own prefix,
// owned by this user, and only the plain files in them.
void qmRemoveAbandonedFlashFolders();
