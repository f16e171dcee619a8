// The platform's movie player: the movie window of the movie view module (GTK and WebKitGTK,
// qmlib/src/linux/movieview), loaded with dlopen when the first movie plays, so that a run that
// plays none never loads the web view. The module stands beside the program (in the build) or
// in the library folder of an installed game; where it, an X display or the movie player's files
// are missing, one log line says why and every movie takes its "no movie" path. The folders the
// build put them in are tried last, and only by programs inside the build folder (the tests): a
// copy of the game elsewhere uses what lies beside it.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "engine/platform.h"
#include "foundation/debug.h"
#include "linux/movieviewmodule.h"
#include "linux/platformdata.h"
#include "linux/sdleventsource.h"
#include "online/flashplayer.h"

#ifndef QM_FLASH_PLAYER_DIR
#define QM_FLASH_PLAYER_DIR ""
#endif
#ifndef QM_MOVIE_VIEW_DIR
#define QM_MOVIE_VIEW_DIR ""
#endif
#ifndef QM_MOVIE_VIEW_INSTALLED
#define QM_MOVIE_VIEW_INSTALLED "../lib/games/tinderloft"
#endif
#ifndef QM_BUILD_FOLDER
#define QM_BUILD_FOLDER ""
#endif

namespace {

char const kPlayerScript[] = "ruffle.js";
char const kModuleName[] = "qmmovieview.so";

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// A folder the build put files in, for a program inside the build folder; empty for any other.
std::string BuildFolder(char const* folder) {
    char build[PATH_MAX];
    if (!*QM_BUILD_FOLDER || !realpath(QM_BUILD_FOLDER, build)) return std::string();
    std::string const program = ExecutableFolder() + "/";
    std::string const root = std::string(build) + "/";
    return program.compare(0, root.size(), root) == 0 ? std::string(folder) : std::string();
}

// The first of the folders holding the file, with a trailing '/'; empty when none does.
std::string FirstFolderWith(std::initializer_list<std::string> folders, char const* file) {
    for (std::string const& folder : folders) {
        if (!folder.empty() && access((folder + "/" + file).c_str(), R_OK) == 0) return folder + "/";
    }
    return std::string();
}

// The player's folder: beside the program, in the resource folder (the working folder, which
// holds "assets"; an installed game keeps the player there), else where the build put it.
std::string PlayerFolder() {
    char here[PATH_MAX];
    std::string resources = getcwd(here, sizeof here) ? std::string(here) + "/flashplayer" : std::string();
    return FirstFolderWith({ExecutableFolder() + "/flashplayer", resources, BuildFolder(QM_FLASH_PLAYER_DIR)},
                           kPlayerScript);
}

// The module's folder: beside the program (the build's), in an installed game's library folder,
// else where the build put it (for the test programs).
std::string ModuleFolder() {
    return FirstFolderWith(
        {ExecutableFolder(), ExecutableFolder() + "/" QM_MOVIE_VIEW_INSTALLED, BuildFolder(QM_MOVIE_VIEW_DIR)}, kModuleName);
}

TSdlWindow* GameWindow() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->GetData() ? &platform->GetData()->mWindow : nullptr;
}

TMovieViewHost const kHost = {
    [](char const* line) { WriteDbg("%s", line); },
    [](void (*pump)()) { TSdlEventSource::SetMoviePump(pump); },
    [](bool focused) { TSdlEventSource::SetMovieFocus(focused); },
    [] { TSdlEventSource::HandFocusToGame(); },
    [] {
        TPlatform* platform = TPlatform::GetInstance();
        return !platform || platform->IsForeground();
    },
};

// Loads the module and opens its window; null with the reason on the log.
TMovieViewApi const* OpenModule(std::string const& playerFolder) {
    std::string folder = ModuleFolder();
    if (folder.empty()) {
        WriteDbg("TFlashHost: movies are skipped: the movie view module (%s) is missing beside the game", kModuleName);
        return nullptr;
    }
    void* module = dlopen((folder + kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto open = module ? reinterpret_cast<TMovieViewOpen>(dlsym(module, QM_MOVIE_VIEW_ENTRY)) : nullptr;
    if (!open) {
        char const* why = dlerror();
        WriteDbg("TFlashHost: movies are skipped: the movie view module %s%s cannot be loaded (%s)", folder.c_str(),
                 kModuleName, why ? why : "no entry point");
        return nullptr;
    }
    return open(&kHost, playerFolder.c_str());
}

// The module's window, opened at the first call; null with the reason once when none can be.
TMovieViewApi const* MovieView() {
    static bool tried = false;
    static TMovieViewApi const* view = nullptr;
    if (tried) return view;
    tried = true;
    char const* driver = SDL_GetCurrentVideoDriver();
    std::string folder = PlayerFolder();
    if (!driver || std::string(driver) != "x11") {
        WriteDbg("TFlashHost: movies are skipped: the game window is not on an X display (video driver %s)",
                 driver ? driver : "none");
    } else if (folder.empty()) {
        WriteDbg("TFlashHost: movies are skipped: the movie player's files (%s) are missing beside the game; "
                 "tools/install-deps installs them", kPlayerScript);
    } else {
        view = OpenModule(folder);
    }
    return view;
}

class TWebFlashPlayer : public TFlashPlayer {
public:
    explicit TWebFlashPlayer(TMovieViewApi const& view) : mView(view) {}
    ~TWebFlashPlayer() override { Close(); }

    bool Open() override {
        TSdlWindow* game = GameWindow();
        if (!game || !game->GetSdlWindow()) {
            WriteDbg("TFlashHost: movies are skipped: the game has no window");
            return false;
        }
        mOpen = true;
        mView.show(game->GetSdlWindow());
        return true;
    }
    void LoadPage(str const& html, str const& baseURL) override { mView.loadPage(html.c_str(), baseURL.c_str()); }
    str GetLocation() override { return str(mView.location()); }
    void Refresh() override { mView.refresh(); }
    str GetFailure() override {
        char const* why = mView.failure();
        return str(why ? why : "");
    }
    bool IsShowing() override { return mView.showing(); }
    // WebKit may have made a GL context of its own current; the game's is made current again. The
    // game window is asked for again: once the platform is gone there is none to show.
    void Close() override {
        if (!mOpen) return;
        mOpen = false;
        TSdlWindow* game = GameWindow();
        if (!game || !game->GetSdlWindow()) return;
        mView.hide(game->GetSdlWindow());
        if (game->HasContext()) game->MakeCurrent();
    }

private:
    TMovieViewApi const& mView;
    bool mOpen = false;
};

}  // namespace

std::unique_ptr<TFlashPlayer> qmCreatePlatformFlashPlayer() {
    TMovieViewApi const* view = MovieView();
    if (!view) return nullptr;
    return std::make_unique<TWebFlashPlayer>(*view);
}
