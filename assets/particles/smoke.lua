-- smoke3
RequireVelocity()
SetNumParticles(40)
SetTexture("particles/puff.png")
SetBlendMode(kBlendNormal)

pPosition:Init(fRange(Vec2(-6, -4), Vec2(6, 4)))
pVelocity:Init(fRange(Vec2(-8, -40), Vec2(8, -22)))
pScale:Init(fRange(Value(0.6), Value(1.4)))
pColor:Init(Color(0.75, 0.75, 0.8, 0.35))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(pPosition[2], Value(-150))))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(4, seconds * 1000)
    if count > 0 then Spawn(count) end
end
