// The game's entry: fills the start-up configuration and hands control to the engine. Until the
// game's own main loop exists, Main opens the window, lets a few frames' worth of events pass
// and returns.
#include <unistd.h>

#include <string>

#include "event.h"
#include "platform.h"
#include "quillmark.h"

namespace {

constexpr unsigned kScreenWidth = 800;
constexpr unsigned kScreenHeight = 600;
constexpr int kIdlePolls = 120;

void Main(TPlatform* platform, char const* commandLine) {
    platform->SetWindowTitle("Tinderloft");
    platform->SetDisplay(kScreenWidth, kScreenHeight, false);
    // Frames are drawn here through the renderer once the window manager draws them.
    for (int idle = 0; idle < kIdlePolls;) {
        TEvent event;
        platform->GetEvent(&event);
        if (event.type == TEvent::kQuit || event.type == TEvent::kCloseRequest) break;
        if (event.type == TEvent::kIdle) ++idle;
    }
}

// The data tree lies in the source tree's "assets"; its parent is the resource folder.
void ChangeToResourceFolder() {
    std::string assets = QM_ASSETS_DIR;
    std::string parent = assets.substr(0, assets.rfind('/'));
    if (!parent.empty() && chdir(parent.c_str()) != 0) return;
}

}  // namespace

int main(int argc, char** argv) {
    ChangeToResourceFolder();
    TPlatform::SetConfig(TPlatform::kGameName, "tinderloft");
    TPlatform::SetConfig(TPlatform::kUTF8Mode, "1");
    QuillmarkExec(argc, argv, Main, false);
    return 0;
}
