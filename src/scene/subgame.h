// tSubGame: the window that shows the sub-scene (a close-up opened over the main scene) at the
// sub-scene's screen position and size, hands it mouse presses and moves, and steps it while
// the in-game window's own step does not.
#pragma once

#include "ui/zrwindow.h"

QM_DECLARE_WINDOW_FACTORY(tSubGame)

class tSubGame : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(tSubGame)
public:
    ZR_DECLARE_AUTOREG
    tSubGame() = default;
    ~tSubGame() override = default;

    void Init(TWindowStyle& style) override;
    void PostChildrenInit(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;

    // Whether this window's task steps the sub-scene: not when the in-game window shares its
    // modal, since the game step already steps the sub-scene as the active scene.
    bool StepsSubScene() const;
};
