// The game's entry: fills the start-up configuration and hands control to the engine, which
// calls Main (gamemain.cpp) once.
#include <unistd.h>

#include <string>

#include "framework/gamemain.h"
#include "foundation/quillmark.h"

namespace {

// The data tree lies in the source tree's "assets"; its parent is the resource folder.
void ChangeToResourceFolder() {
    std::string assets = QM_ASSETS_DIR;
    std::string parent = assets.substr(0, assets.rfind('/'));
    if (!parent.empty() && chdir(parent.c_str()) != 0) return;
}

}  // namespace

int main(int argc, char** argv) {
    ChangeToResourceFolder();
    TinderloftInit();
    QuillmarkExec(argc, argv, Main, false);
    return 0;
}
