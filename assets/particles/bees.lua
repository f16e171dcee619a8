-- bees3
RequireVelocity()
SetNumParticles(24)
SetTexture("particles/bee.png")
SetBlendMode(kBlendNormal)

pPosition:Init(fRange(Vec2(-30, -20), Vec2(30, 10)))
pVelocity:Init(fRange(Vec2(-35, -30), Vec2(35, 12)))
pScale:Init(fRange(Value(0.8), Value(1)))
pColor:Init(Color(1, 0.9, 0.3, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(pPosition[2], Value(-80))))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(10, seconds * 1000)
    if count > 0 then Spawn(count) end
end
