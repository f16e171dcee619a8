// The game's entry: fills the start-up configuration and hands control to the engine. Until the
// game's own main loop exists, Main opens the window, clears a few frames and returns.
#include <unistd.h>

#include <string>

#include "event.h"
#include "platform.h"
#include "quillmark.h"
#include "renderer.h"

namespace {

constexpr unsigned kScreenWidth = 800;
constexpr unsigned kScreenHeight = 600;
constexpr int kFrames = 60;

// One frame filled with a colour that darkens from frame to frame.
void DrawFrame(int frame) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw(false)) return;
    if (renderer->Begin2d()) {
        float shade = 1.0f - float(frame) / kFrames;
        renderer->FillRect(TURect(TRect(0, 0, kScreenWidth, kScreenHeight)),
                           TColor(0.2f * shade, 0.3f * shade, 0.5f * shade, 1.0f));
        renderer->End2d();
    }
    renderer->EndDraw(true);
}

void Main(TPlatform* platform, char const* commandLine) {
    platform->SetWindowTitle("Tinderloft");
    platform->SetDisplay(kScreenWidth, kScreenHeight, false);
    for (int frame = 0; frame < kFrames;) {
        TEvent event;
        platform->GetEvent(&event);
        if (event.type == TEvent::kQuit || event.type == TEvent::kCloseRequest) break;
        if (event.type == TEvent::kIdle) DrawFrame(frame++);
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
