// The window script's test fixture.
#include "winscriptfixture.h"

#include "files/file.h"
#include "foundation/timer.h"

uint32_t gWinScriptNow = 1000;

namespace {
uint32_t Now() { return gWinScriptNow; }
}  // namespace

void WinScriptTest::SetUp() {
    gWinScriptNow = 1000;
    qmSetTimerSource(&Now);
    TFrameRenderer::Set(&renderer);
    TWindowManagerHost::Set(&host);
    TWindowMedia::Set(&media);
    gIgnoreNextChar = false;
    manager = std::make_unique<TWindowManager>();
    screen = new TScreen();
    manager->SetScreen(screen);
    script = new TWindowScript();
    manager->AttachWindowScript(script);
}

void WinScriptTest::TearDown() {
    manager.reset();
    host.tasks.DestroyAll();
    for (auto const& file : files) TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    TWindowMedia::Set(nullptr);
    TFrameRenderer::Set(nullptr);
    TWindowManagerHost::Set(nullptr);
    qmSetTimerSource(nullptr);
}

void WinScriptTest::AddFile(std::string const& name, std::string const& text) {
    // A map entry keeps its address when others are added, so the data pointer holds until the
    // same name is added again.
    std::string& kept = files[name];
    kept = text;
    TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned int>(kept.size()));
}

void WinScriptTest::RunDriver(std::string const& code) {
    AddFile("driver.lua", code);
    ASSERT_TRUE(script->RunScript("driver.lua"));
}

void WinScriptTest::Lua(std::string const& code) { EXPECT_TRUE(script->TScript::DoLuaString(code.c_str())); }

void WinScriptTest::Idle(uint32_t advanceMs) {
    // The clock moves before the tasks run, so they already see the new time.
    gWinScriptNow += advanceMs;
    host.tasks.DoAll(TTask::kIdleContext);
    Send(TEvent::kIdle);
}

void WinScriptTest::Send(int32_t type, int32_t x, int32_t y, int32_t code) {
    TEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.code = code;
    e.modifiers = 0;
    manager->HandleEvent(&e);
}

void WinScriptTest::Click(int32_t x, int32_t y) {
    Send(TEvent::kMouseMove, x, y);
    Send(TEvent::kMouseDown, x, y);
    Send(TEvent::kMouseUp, x, y);
}

void WinScriptTest::Post(int type, std::string const& name) {
    manager->PostWindowMessage(CreateNamedMessage(type, name.c_str()));
}

std::string WinScriptTest::Global(char const* name) {
    lua_State* L = script->GetState();
    lua_getglobal(L, name);
    // lua_isstring also accepts numbers. Other types give their type name, so an unset global
    // reads "nil".
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
    if (lua_isboolean(L, -1)) value = lua_toboolean(L, -1) ? "true" : "false";
    lua_pop(L, 1);
    return value;
}

double Number(lua_State* L, char const* name) {
    lua_getglobal(L, name);
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

double WinScriptTest::Number(char const* name) { return ::Number(script->GetState(), name); }

TWindow* WinScriptTest::Find(char const* name) {
    TModalWindow* top = manager->GetTopModalWindow();
    return top ? top->GetChildWindow(name, -1) : nullptr;
}
