-- leaves3
RequireVelocity()
SetNumParticles(20)
SetTexture("particles/leaf.png")
SetBlendMode(kBlendNormal)

pPosition:Init(fRange(Vec2(-80, -40), Vec2(80, 0)))
pVelocity:Init(fRange(Vec2(-15, 18), Vec2(15, 36)))
pScale:Init(fRange(Value(0.7), Value(1.1)))
pColor:Init(Color(1, 1, 1, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(Value(260), pPosition[2])))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(2, seconds * 1000)
    if count > 0 then Spawn(count) end
end
