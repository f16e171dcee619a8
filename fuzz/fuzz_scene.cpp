// Scene descriptions: a scene's Lua file leaves a "scene_spec" table (pictures, walk mesh,
// actors with their handlers), which is built into a scene on a real (offscreen) GL context,
// stepped and drawn. The shared script that runs first in the scene's state takes away the
// libraries and globals that reach the system (io, os, package, loading files, debug) and
// installs an instruction budget; the browser opener is a program that does nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "binding/zrluaerror.h"
#include "engine/gamestate.h"
#include "foundation/timer.h"
#include "fuzzsupport.h"
#include "gl/gldisplayhandler.h"
#include "graphics/assetmanager.h"
#include "graphics/displayhost.h"
#include "graphics/renderer.h"
#include "imagefiles.h"
#include "linux/browser.h"
#include "linux/offscreenglcontext.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "sound/soundmanager.h"
#include "util/zrlog.h"
#include "world/tgamestate.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

char const kConfinement[] = R"(
local budget = function() error("instruction budget spent") end
debug.sethook(budget, "", 200000)
local loaded = package.loaded
for _, name in ipairs({ "io", "os", "package", "debug" }) do
  loaded[name] = nil
  _G[name] = nil
end
dofile, loadfile, require, module, load, loadstring = nil, nil, nil, nil, nil, nil
shared_loaded = true
)";

uint32_t gNow = 0;
uint32_t FuzzTimer() { return gNow; }
void NoErrorDialog(str const&, str const&, str const&) {}
void NoLog(char const*) {}

bool FuzzScenes(str const& name, str& scriptFile, str& folder) {
    if (name.find('/') != str::npos) return false;
    scriptFile = str("quest/") + name + ".lua";
    folder = str("quest/");
    return true;
}

std::string ReadWhole(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the scenes need for the whole run: the GL context and renderer, the game state, the
// sound manager, the settings, and the files a description may name.
struct TSceneWorld {
    TOffscreenGLContext context;
    TAssetManager registry;
    TMemoryImages files;
    std::unique_ptr<TGameState> state;
    std::unique_ptr<TSoundManager> sound;

    TSceneWorld() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        qmSetBrowserOpener("true");
        if (!context.Create(kWidth, kHeight)) abort();
        context.MakeCurrent();
        TDisplayHost::Set(&context);
        qmSetTimerSource(&FuzzTimer);
        TRenderer* renderer = TRenderer::GetInstance();
        renderer->GetDisplayHandler()->SetDisplay(kWidth, kHeight);
        renderer->SetClippingRectangle(TURect(0, 0, kWidth, kHeight));
        renderer->SetOption("fps", "0");
        state = std::make_unique<TGameState>();
        sound = std::make_unique<TSoundManager>();
        TSettings::CreateSettings();
        SetLuaErrorDisplay(&NoErrorDialog);
        zrSetLogObserver(&NoLog);
        SetSceneFileLookup(&FuzzScenes);
        files.Add("quest/shared.lua", kConfinement);
        files.Add("quest/a.png", WritePng(8, 8, [](int, int) { return Solid(255, 0, 0); }));
        files.Add("quest/b.png", WritePng(4, 2, [](int x, int) { return Solid(0, 40 * x, 0, 128); }));
        std::string meshes = QM_FUZZ_OUT "/seeds/dcombo/";
        files.Add("quest/room.dcombo", ReadWhole(meshes + "square.dcombo"));
        files.Add("quest/strip.dcombo", ReadWhole(meshes + "strip.dcombo"));
        files.Add("quest/walk.xml", ReadWhole(QM_FUZZ_INPUTS "/walk.xml"));
        files.Add("quest/sheet.png", WritePng(30, 10, [](int x, int) { return Solid(x * 8, 0, 0); }));
    }
};
}  // namespace

// The GL driver and SDL keep allocations past exit that no run of a scene made.
char const* FuzzSanitizerOptions() { return "allocator_may_return_null=1:detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    static TSceneWorld world;
    TFuzzResource description("quest/fuzz.lua", data, size);
    gGamestate.clear();
    gGamestate.SetScene(str(), false);
    gGamestate.SetScene(str(), true);
    auto* scene = new tScene();
    *TheScene() = scene;
    if (scene->LoadSceneByName("fuzz")) {
        TRenderer* renderer = TRenderer::GetInstance();
        for (int frame = 0; frame < 3; ++frame) {
            gNow += 16;
            scene->Update();
            if (renderer->BeginDraw(false)) {
                if (renderer->Begin2d()) {
                    scene->Draw();
                    scene->DrawOverHud();
                    renderer->End2d();
                }
                renderer->EndDraw(false);
            }
        }
    }
    delete *SubScene();
    *SubScene() = nullptr;
    delete scene;
    *TheScene() = nullptr;
    return 0;
}
