// The renderer's view of the platform window, and its default for running without one.
#include "graphics/displayhost.h"

#include "graphics/displayhandler.h"

namespace {
// A plain static that forwards to the back end, used whenever no window has registered.
TDisplayHost gDefaultHost;
// Not owned. Access takes no lock, so a host must be registered before other threads start calling
// Get.
TDisplayHost* gHost = nullptr;
}  // namespace

// Makes no context current itself, so the caller must already have one.
bool TDisplayHost::BeginDraw(bool copyFront) {
    return TDisplayHandler::GetInstance()->BeginDraw(copyFront);
}

void TDisplayHost::EndDraw(bool present) { TDisplayHandler::GetInstance()->EndDraw(present); }

void TDisplayHost::GetOutputSize(int32_t* width, int32_t* height) {
    unsigned w = 0, h = 0;
    TDisplayHandler::GetInstance()->GetDisplay(&w, &h, nullptr);
    *width = int32_t(w);
    *height = int32_t(h);
}

// Compares window pixels directly with the display size, so the two scales must match. On an 800 x
// 600 display (799, 599) is inside and (800, 0) is outside.
bool TDisplayHost::IsMouseInContent() {
    unsigned width = 0, height = 0;
    TDisplayHandler::GetInstance()->GetDisplay(&width, &height, nullptr);
    TPoint m = GetMouse();
    return TRect(0, 0, int32_t(width), int32_t(height)).Contains(m);
}

TDisplayHost* TDisplayHost::Get() { return gHost ? gHost : &gDefaultHost; }
void TDisplayHost::Set(TDisplayHost* host) { gHost = host; }
