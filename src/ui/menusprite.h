// tMenuSprite: shows one animated sprite anywhere on the screen, playing a named animation.
// The window covers the whole screen and the sprite is drawn where the style placed it.
#pragma once

#include <memory>

#include "binding/zrclassreg.h"
#include "windows/window.h"

class TAnimatedSprite;

QM_DECLARE_WINDOW_FACTORY(tMenuSprite)

class tMenuSprite : public TWindow {
    QM_DECLARE_WINDOW_CLASS(tMenuSprite)
public:
    ZR_DECLARE_AUTOREG
    tMenuSprite() = default;
    ~tMenuSprite() override = default;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;

    std::shared_ptr<TAnimatedSprite> m_Sprite;
};
