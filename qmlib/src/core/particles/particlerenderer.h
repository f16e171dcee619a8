// TParticleRenderer: what a particle system draws through. A renderer fixes the first floats of
// every particle (its prototype, and the Lua text that names them as members) and draws the live
// particles of a system in one call.
#pragma once

#include <list>
#include <memory>

#include "foundation/str.h"
#include "foundation/vecmath.h"

class TTexture;

class TParticleRenderer {
public:
    virtual ~TParticleRenderer() = default;
    virtual void Draw(TVec3 const& position, float opacity, std::list<float*> const& particles,
                      int slotCount) = 0;
    virtual void SetTexture(std::shared_ptr<TTexture> texture) = 0;
    virtual void SetRendererOption(str const& name, float const (&values)[4]) = 0;
    virtual float const* GetPrototypeParticle() = 0;
    virtual unsigned GetPrototypeParticleSize() = 0;
    virtual str GetLuaInitString() = 0;
};
