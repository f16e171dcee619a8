// tMenuParty: a particle effect in a menu, stepped on its dialog's clock (so it freezes while
// that clock is paused) and drawn at the offset "px", "py" whatever the window's rectangle.
#pragma once

#include <cstdint>

#include "binding/zrclassreg.h"
#include "foundation/vecmath.h"
#include "particles/luaparticlesystem.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(tMenuParty)

class tMenuParty : public TWindow {
    QM_DECLARE_WINDOW_CLASS(tMenuParty)
public:
    ZR_DECLARE_AUTOREG
    tMenuParty() = default;
    ~tMenuParty() override = default;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;

    TLuaParticleSystem& GetSystem() { return m_System; }

private:
    uint32_t ClockNow() const;

    uint32_t m_LastStep = 0;
    TVec3 m_Offset;
    TLuaParticleSystem m_System;
};
