// The Lua library of the particle description language, run in every new particle script
// before any description: member and value arithmetic, statements that compile particle
// programs, spawning, timing, gravity, blending and textures.
#pragma once

extern char const kParticleLibrarySource[];
