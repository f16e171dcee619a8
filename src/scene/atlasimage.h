// tAtlasImage: a window that shows one frame of the scene's texture atlas at the HUD offset,
// over the HUD; the window's own rectangle does not place the frame.
#pragma once

#include <memory>

#include "binding/zrclassreg.h"
#include "windows/window.h"

class TAnimatedSprite;

QM_DECLARE_WINDOW_FACTORY(tAtlasImage)

class tAtlasImage : public TWindow {
    QM_DECLARE_WINDOW_CLASS(tAtlasImage)
public:
    ZR_DECLARE_AUTOREG
    tAtlasImage() = default;
    ~tAtlasImage() override = default;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;

    std::shared_ptr<TAnimatedSprite> m_Sprite;
};
