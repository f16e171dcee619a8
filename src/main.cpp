// The game's entry: fills the start-up configuration and hands control to the engine, which
// calls Main (gamemain.cpp) once.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/platform.h"
#include "foundation/quillmark.h"
#include "startup/gamemain.h"

namespace {

// The folder holding the running executable, or empty when it cannot be read.
std::string ExecutableFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

bool HoldsPackedData(std::string const& folder) {
    return !folder.empty() && std::filesystem::exists(folder + "/assets/tinderloft.qmp");
}

// The resource folder is the parent of the data tree "assets": the packed one beside the
// executable when the build made it, or where an installed game keeps it (the program in
// PREFIX/games, its data in PREFIX/share/games/tinderloft), otherwise the source tree's loose
// files. TINDERLOFT_RESOURCES names another resource folder (tests run the game on either tree).
std::string ResourceFolder() {
    if (char const* chosen = std::getenv("TINDERLOFT_RESOURCES"); chosen && *chosen) return chosen;
    std::string beside = ExecutableFolder();
    if (HoldsPackedData(beside)) return beside;
    std::string installed = beside.empty() ? std::string() : beside + "/../share/games/tinderloft";
    if (HoldsPackedData(installed)) return installed;
    std::string assets = QM_ASSETS_DIR;
    return assets.substr(0, assets.rfind('/'));
}

// The platform changes into it when it starts.
void ChooseResourceFolder() {
    std::string folder = ResourceFolder();
    if (!folder.empty()) TPlatform::SetConfig(TPlatform::kResourceFolder, folder.c_str());
}

// When the engine returns, everything the game keeps has been saved and closed, and every sound
// output but the null one is closed; the window, its GL context and the null output are left to
// this end (see PlanTheLeaving). The exit handlers left are the libraries' (the GL driver's compiler among
// them): they only free memory the system takes back anyway, and cost milliseconds, so the
// process leaves without them once its output is flushed. Builds with the address sanitizer
// still leave the usual way, so that its leak check at exit sees the whole program.
[[noreturn]] void Leave(int status) {
#if !defined(__SANITIZE_ADDRESS__)
    std::fflush(nullptr);
    _exit(status);
#else
    std::exit(status);
#endif
}

// The engine's teardown leaves to the process's end what that end frees anyway, except in
// builds with the address sanitizer, which take everything down so that nothing they leave
// looks lost.
void PlanTheLeaving() {
#if !defined(__SANITIZE_ADDRESS__)
    QuillmarkSetProcessEndsOnReturn(true);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    ChooseResourceFolder();
    TinderloftInit();
    PlanTheLeaving();
    QuillmarkExec(argc, argv, Main, false);
    Leave(QuillmarkExitStatus());
}
