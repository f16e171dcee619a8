-- fireflies3
RequireVelocity()
SetNumParticles(50)
SetTexture("particles/dot.png")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(fRange(Vec2(20, 200), Vec2(560, 440)))
pVelocity:Init(fRange(Vec2(-6, -12), Vec2(6, -4)))
pScale:Init(fRange(Value(0.5), Value(1.1)))
pColor:Init(Color(0.9, 1, 0.5, 0.8))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(pPosition[2], Value(150))))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(5, seconds * 1000)
    if count > 0 then Spawn(count) end
end
