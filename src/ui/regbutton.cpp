// The animation-registered game button.
#include "ui/regbutton.h"

#include "animation/animatedtexture.h"
#include "gfx/drawscope.h"
#include "lua/luaobject.h"
#include "widgets/image.h"
#include "windows/windowstyle.h"

// Builds a button's look and position from one animation. Init lets tZRButton read the style
// first, so a missing table, name or animation leaves an ordinary tZRButton. Otherwise it moves
// the button and gives each mouse-state layer its own image of the shared animation.
QM_IMPLEMENT_WINDOW_CLASS(tRegButton, tZRButton)
ZR_IMPLEMENT_AUTOREG(tRegButton, "tRegButton")

namespace {
// The look of each mouse state: normal, pressed, rollover.
constexpr int kRegLayers = 3;
constexpr float kNormalLayerAlpha = 0.7f;
}  // namespace

void tRegButton::Init(TWindowStyle& style) {
    tZRButton::Init(style);
    TLuaTable* graphics = style.GetTable("reggraphics");
    if (!graphics) return;
    str name = graphics->GetString(1.0, "");
    delete graphics;
    if (name.empty()) return;

    std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(name, "", "");
    if (!animation) return;
    TPoint reg = animation->GetRegistrationPoint();
    TPoint firstFrame = animation->GetRegistrationPoint(0);
    // With a registration point of 300, 200 and a first-frame point of 20, 10 the button goes to
    // 280, 190.
    SetWindowPos(reg.x - firstFrame.x, reg.y - firstFrame.y);

    for (int layer = 0; layer < kRegLayers; ++layer) {
        auto* image = new TImage(true);
        image->SetTexture(animation, 1.0f);
        if (layer == 0) {
            image->SetWindowPos(0, 0);
            image->SetAlpha(kNormalLayerAlpha);
        }
        // The layer is selected before the image is adopted, so that each image lands in its own
        // layer.
        SetCurrentLayer(layer);
        AdoptChild(image, true);
    }
}

void tRegButton::Draw() {
    tPreventClipping wholeScreen;
    TWindow::Draw();
}
