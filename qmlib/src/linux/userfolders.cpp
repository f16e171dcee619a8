// Finding and creating the user's folders.
#include "linux/userfolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string HomeFolder() {
    // An empty HOME counts as unset, and the password database is asked next. An empty result
    // means neither gave a folder.
    if (char const* home = getenv("HOME"); home && *home) return home;
    if (passwd const* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::string();
}

std::string DataHome(std::string const& home) {
    // A relative XDG_DATA_HOME is ignored, while an absolute one works even when no home folder is
    // known.
    if (char const* data = getenv("XDG_DATA_HOME"); data && *data == '/') return data;
    return home.empty() ? std::string() : home + "/.local/share";
}

// Makes every missing folder of an absolute path; failures are left to the caller's use.
void MakeFolders(std::string const& path) {
    // Starts at index 1 to skip the root slash: "/a/b/common" makes "/a", then "/a/b", then the
    // whole path on the final pass.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

// The desktop folder named in user-dirs.dirs as XDG_DESKTOP_DIR="$HOME/...", if any.
std::string DesktopFromUserDirs(std::string const& home) {
    char const* config = getenv("XDG_CONFIG_HOME");
    std::string file = (config && *config == '/') ? std::string(config) : home + "/.config";
    file += "/user-dirs.dirs";
    FILE* f = fopen(file.c_str(), "r");
    if (!f) return std::string();
    std::string result;
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        char const* key = "XDG_DESKTOP_DIR=\"";
        // The key must start the line, so commented-out entries do not match.
        if (strncmp(line, key, strlen(key)) != 0) continue;
        std::string value(line + strlen(key));
        size_t end = value.find('"');
        if (end == std::string::npos) break;
        value.resize(end);
        // With home "/home/u", "$HOME/Desktop" becomes "/home/u/Desktop". A value still relative
        // after this is dropped, and the caller falls back to its default.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') result = value;
        // The first matching line decides, even when its value was unusable.
        break;
    }
    fclose(f);
    return result;
}

}  // namespace

// The data folders and the desktop are worked out independently, so one can be filled in while the
// other stays empty.
TUserFolders qmFindUserFolders(str const& gameFolderName) {
    TUserFolders folders;
    std::string home = HomeFolder();
    std::string data = DataHome(home);
    std::string game = gameFolderName.c_str();
    // A game name that would leave the data folder is not used as a folder name.
    bool usable = !game.empty() && game != "." && game != ".." && game.find('/') == std::string::npos;
    if (!data.empty() && usable) {
        std::string user = data + "/" + game;
        std::string common = user + "/common";
        // The user folder is the parent of common, so this one call makes both.
        MakeFolders(common);
        folders.user = user.c_str();
        folders.common = common.c_str();
    }
    if (!home.empty()) {
        std::string desktop = DesktopFromUserDirs(home);
        // The desktop folder is just named here, not created or checked for existence.
        folders.desktop = (desktop.empty() ? home + "/Desktop" : desktop).c_str();
    }
    return folders;
}
