-- bees3
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(24)
SetTexture("particles/bee.png")
SetBlendMode(kBlendNormal)

pPosition:Init(fRange(Vec2(-30, -20), Vec2(30, 10)))
pVelocity:Init(fRange(Vec2(-35, -30), Vec2(35, 12)))
pScale:Init(fRange(Value(0.8), Value(1)))
pColor:Init(Color(1, 0.9, 0.3, 1))

-- A bee lives a few seconds: some fly down or sideways and would never rise out of the
-- swarm, and a swarm full of strays would spawn no more.
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(pPosition[2], Value(-80))))
Anim(fExpire(fLess(Value(2400), pAge)))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(10, seconds * 1000)
    if count > 0 then Spawn(count) end
end
