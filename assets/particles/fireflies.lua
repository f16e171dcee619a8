-- Fireflies over the pond at dusk: a few warm lights low over the water and the grass, each
-- wandering this way and that and glowing up and going out a few times in its short life.
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(24)
SetTexture("particles/firefly.png")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(fRange(Vec2(20, 270), Vec2(780, 470)))
pVelocity:Init(fRange(Vec2(-14, -10), Vec2(14, 8)))
pScale:Init(fRange(Value(0.8), Value(1.3)))
pColor:Init(Color(1, 0.8, 0.28, 0))

pAge:Anim(pAge + fAge())
pVelocity:Anim(pVelocity + fTimeScale(fRange(Vec2(-40, -40), Vec2(40, 40))))
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pColor:Anim(fAlpha(pColor, fFade(pAge, 0, 500, 1, 400, 0.2, 500, 1, 700, 0.1, 500, 0.9, 600, 0)))
Anim(fExpire(fLess(Value(3200), pAge)))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(5, seconds * 1000)
    if count > 0 then Spawn(count) end
end
