// The window system's test stand-ins and fixture.
#include "windowfixture.h"

uint32_t gTestNow = 1000;
// Serves as the timer source, so time stands still until a test moves gTestNow.
uint32_t TestClock() { return gTestNow; }

std::string Describe(TMessage* message) {
    return std::to_string(GetMessageType(message)) + ":" + GetMessageName(message).c_str();
}

bool TRecordingScript::OnMessage(TMessage* message, TLuaFunction*) {
    // The text is taken before the message is deleted below, so the record does not depend on the
    // message's lifetime.
    if (message) received.push_back(Describe(message));
    DeleteWindowMessage(message);
    return true;
}

void WindowManagerTest::SetUp() {
    gTestNow = 1000;
    qmSetTimerSource(&TestClock);
    TFrameRenderer::Set(&renderer);
    TWindowManagerHost::Set(&host);
    gIgnoreNextChar = false;
    manager = std::make_unique<TWindowManager>();
    manager->AttachWindowScript(&script);
    screen = new TScreen();
    manager->SetScreen(screen);
}

void WindowManagerTest::TearDown() {
    // The manager goes first, while the renderer, host and clock it works with are still
    // installed.
    manager.reset();
    TFrameRenderer::Set(nullptr);
    TWindowManagerHost::Set(nullptr);
    qmSetTimerSource(nullptr);
}

TWindow* WindowManagerTest::AddChild(TWindow* parent, TRect r, TWindow* child) {
    if (!child) child = new TWindow();
    parent->AdoptChild(child, false);
    child->SetWindowPos(r.left, r.top);
    child->SetWindowSize(unsigned(r.Width()), unsigned(r.Height()));
    return child;
}

void WindowManagerTest::Send(int32_t type, int32_t x, int32_t y, int32_t code, int32_t modifiers) {
    TEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.code = code;
    e.modifiers = modifiers;
    manager->HandleEvent(&e);
}
