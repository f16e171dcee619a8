-- glow3
RequireVelocity()
SetNumParticles(20)
SetTexture("particles/dot.png")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(fRange(Vec2(-4, -4), Vec2(4, 4)))
pVelocity:Init(fRange(Vec2(-4, -22), Vec2(4, -10)))
pScale:Init(fRange(Value(0.3), Value(0.8)))
pColor:Init(Color(1, 0.85, 0.4, 0.9))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(pPosition[2], Value(-45))))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(6, seconds * 1000)
    if count > 0 then Spawn(count) end
end
