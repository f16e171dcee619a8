// The particle description library as Lua source; run under the chunk name "particles.lua".
#include "particles/particlelibrary.h"

// Arithmetic on values and members builds nodes holding an operation name and its operands instead
// of computing numbers. A member's Init or Anim wraps such a node in "assign", has
// CompileParameters pass it to the native CompileParam, then files the result in the spawn or step
// program. ParticleMemberMT must exist before this chunk runs, since its metamethods are installed
// at load, while the other natives are looked up when called. NewParticleGenerator carries unspent
// milliseconds between calls: at rate 30 with 50 elapsed it returns 1 and keeps 17. It also
// replaces the global ParticlesPerSecond with the newest generator.
char const kParticleLibrarySource[] = R"lua(
kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMultiplicative = 4
kBlendMode = "blendmode"

ValueMT = {}

function CreateValue(name, args)
  local node = { cmd = name, params = args }
  setmetatable(node, ValueMT)
  return node
end

do
  local function binary(name)
    return function(a, b) return CreateValue(name, {a, b}) end
  end
  for _, mt in ipairs({ValueMT, ParticleMemberMT}) do
    mt.__add = binary("add")
    mt.__sub = binary("sub")
    mt.__mul = binary("mul")
    mt.__div = binary("div")
    mt.__lt = binary("lt")
    mt.__le = binary("le")
    mt.__unm = function(a) return CreateValue("unm", {a}) end
  end
  ValueMT.__index = function(node, key)
    if type(key) == "number" then return CreateValue("vindex", {node, key}) end
    return ValueMT[key]
  end
  ParticleMemberMT.__index = function(member, key)
    if type(key) == "number" then
      local base = GetParticleMemberParts(member)
      return CreateValue("index", {base, key})
    end
    return ParticleMemberMT[key]
  end
  function ParticleMemberMT.Init(member, value)
    local base, size = GetParticleMemberParts(member)
    CompileParameters({CreateValue("assign", {value, base, size})})
    AccumulateInitStream()
  end
  function ParticleMemberMT.Anim(member, value)
    local base, size = GetParticleMemberParts(member)
    CompileParameters({CreateValue("assign", {value, base, size})})
    AccumulateAnimStream()
  end
end

function fGreater(a, b) return fLess(b, a) end
function fGreaterEqual(a, b) return fLessEqual(b, a) end

function Init(statement)
  CompileParameters({statement})
  AccumulateAnimStream()
end

function Anim(statement)
  CompileParameters({statement})
  AccumulateAnimStream()
end

function CompileParameters(list)
  local sizes = {}
  for i = 1, table.getn(list) do
    sizes[i] = CompileParam(list[i])
  end
  return sizes
end

function Spawn(count)
  CreateParticles(count)
  Create()
end

function Value(x) return setmetatable({x}, ValueMT) end
function Vec2(x, y) return setmetatable({x, y}, ValueMT) end
function Vec3(x, y, z) return setmetatable({x, y, z}, ValueMT) end
function Color(r, g, b, a) return setmetatable({r, g, b, a}, ValueMT) end

function SetBlendMode(mode) SetRendererOption1(kBlendMode, mode) end

-- A rate that is not above 0 spawns nothing and leaves the time owed as it was.
function NewParticleGenerator()
  local accumulated = 0
  local generator = function(rate, elapsed)
    if not (rate > 0) then return 0 end
    accumulated = accumulated + elapsed
    local n = math.floor(accumulated / 1000 * rate)
    accumulated = accumulated - math.floor(n * 1000 / rate)
    return n
  end
  ParticlesPerSecond = generator
  return generator
end

function NewTimeout(seconds)
  local remaining = seconds
  return function(elapsed)
    if remaining < 0 then return true end
    remaining = remaining - elapsed
    return false
  end
end

function SetTexture(name) _SetTexture(name) end

function RequireVelocity()
  if not pVelocity then pVelocity = Allocate(2) end
end

function SetUpGravity(accel)
  RequireVelocity()
  pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, accel)))
end

function Update() end

function GUI_Slider(default) return default end
function GUI_Texture(default) return default end
function GUI_Select(default) return default end
function GUI_PickTexture(default) return default end
function GUI_ColorPick(r, g, b, a) return r, g, b, a end
)lua";
