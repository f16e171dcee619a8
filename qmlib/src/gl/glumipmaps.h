// The mipmap chain builder of GLU, loaded when the first mipmapped texture is filled. Scenes
// rarely ask for mipmaps, so most runs never load GLU and the GL library it brings.
#pragma once

// Builds the chain as gluBuild2DMipmaps does, from BGRA pixels of the given size, into the bound
// texture; false, said once in the log, when GLU cannot be loaded (nothing is built then).
bool BuildMipmapsWithGlu(int width, int height, void const* pixels);
