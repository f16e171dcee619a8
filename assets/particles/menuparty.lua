-- The main menu's sparkles: small stars born along the top of the sky that drift slowly down
-- and sideways, and go out when they reach the hills.
RequireVelocity()
SetNumParticles(80)
SetTexture("particles/sparkle.png")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(fRange(Vec2(0, -10), Vec2(800, 120)))
pVelocity:Init(fRange(Vec2(-12, 10), Vec2(12, 40)))
pScale:Init(fRange(Value(0.5), Value(1.2)))
pColor:Init(Color(1, 0.95, 0.8, 0.9))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fLess(Value(420), pPosition[2])))

local generator = NewParticleGenerator()

function Create() end

function Update(seconds)
    local count = generator(12, seconds * 1000)
    if count > 0 then Spawn(count) end
end
