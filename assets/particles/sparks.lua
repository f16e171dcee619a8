-- sparks3
RequireVelocity()
SetNumParticles(40)
SetTexture("particles/dot.png")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(fRange(Vec2(-40, -4), Vec2(40, 4)))
pVelocity:Init(fRange(Vec2(-20, -90), Vec2(20, -50)))
pScale:Init(fRange(Value(0.4), Value(1)))
pColor:Init(Color(1, 0.7, 0.25, 0.9))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(pPosition[2], Value(-120))))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(14, seconds * 1000)
    if count > 0 then Spawn(count) end
end
