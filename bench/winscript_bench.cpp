// Benchmarks of the window script: building a dialog of buttons from a Lua description, and one
// message round trip from the window manager into dialog code that waits for it.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/nullframerenderer.h"
#include "files/file.h"
#include "foundation/tasklist.h"
#include "foundation/timer.h"
#include "lua/message.h"
#include "windows/screen.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "winscript/windowscript.h"

namespace {

// Times two uses of TWindowScript: running Lua text that opens and closes a dialog of twenty
// buttons, and posting a message to script code that loops on HandleGetMessage. TScriptBench ties
// the parts together: it installs the clock, renderer and host as globals, then makes the manager
// with its screen and script. Its Idle() moves the clock on and gives first the host's tasks and
// then the manager a turn.
uint32_t gScriptBenchNow = 0;
uint32_t ScriptBenchClock() { return gScriptBenchNow; }

class TBenchHost : public TWindowManagerHost {
public:
    bool IsForeground() override { return true; }
    bool GetDisplayReady() override { return true; }
    void RunPlatformTasks(TTask::ETaskContext context) override { tasks.DoAll(context); }
    void AdoptPlatformTask(TTask* task) override { tasks.AdoptTask(task); }
    void Exit(int) override {}
    TTaskList tasks;
};

struct TScriptBench {
    TScriptBench() {
        qmSetTimerSource(&ScriptBenchClock);
        TFrameRenderer::Set(&renderer);
        TWindowManagerHost::Set(&host);
        manager = new TWindowManager();
        manager->SetScreen(new TScreen());
        script = new TWindowScript();
        manager->AttachWindowScript(script);
    }
    ~TScriptBench() {
        // The manager is deleted while the renderer, host and clock are still installed, so its
        // teardown can still reach them. Tasks left in the host go next, and the globals are
        // cleared last, before the members they point to end.
        delete manager;
        host.tasks.DestroyAll();
        TFrameRenderer::Set(nullptr);
        TWindowManagerHost::Set(nullptr);
        qmSetTimerSource(nullptr);
    }
    void Idle() {
        gScriptBenchNow++;
        TEvent e;
        e.type = TEvent::kIdle;
        host.tasks.DoAll(TTask::kIdleContext);
        manager->HandleEvent(&e);
    }
    TNullFrameRenderer renderer;
    TBenchHost host;
    TWindowManager* manager;
    TWindowScript* script;
};

void BM_BuildDialogOfTwentyButtons(benchmark::State& state) {
    TScriptBench bench;
    // Both braces stay open here: the loop appends the buttons as further entries of the Window
    // table, and the closing pair follows it.
    std::string description = "MakeDialog { Window { name = 'panel', x = 0, y = 0, w = 400, h = 400";
    for (int i = 0; i < 20; i++) {
        // Buttons are 9 wide in steps of 10, so b0 starts at 0, b19 at 190, and no two overlap.
        description += ", Button { name = 'b" + std::to_string(i) + "', x = " + std::to_string(i * 10) +
                       ", y = 0, w = 9, h = 9, close = true }";
    }
    description += " } }";
    for (auto _ : state) {
        // Push and pop sit in the same chunk, so dialogs do not pile up from one iteration to the
        // next. Joining the strings is part of the measured time.
        bench.script->DoLuaString(str("PushModal( 'd' ) ") + description.c_str() + " PopModal( 'd' )");
        bench.Idle();
    }
}
BENCHMARK(BM_BuildDialogOfTwentyButtons);

void BM_MessageIntoWaitingDialogCode(benchmark::State& state) {
    TScriptBench bench;
    // Static, so the bytes stay valid however long the registered pointer is used. The Lua loop
    // has no exit of its own; control comes back to C++ when HandleGetMessage waits.
    static char const kDriver[] = "return function() while true do local m = HandleGetMessage() end end";
    TFile::AddMemoryFile("bench_driver.lua", const_cast<char*>(kDriver), sizeof(kDriver) - 1);
    bench.script->RunScript("bench_driver.lua");
    for (auto _ : state) {
        // Dispatching after every post keeps the queue from growing, so each iteration measures
        // one message.
        bench.manager->PostWindowMessage(CreateNamedMessage(TMessage::kUserMessageBase, "tick"));
        bench.manager->DispatchMessages();
    }
    TFile::AddMemoryFile("bench_driver.lua", nullptr, 0);
}
BENCHMARK(BM_MessageIntoWaitingDialogCode);

}  // namespace
