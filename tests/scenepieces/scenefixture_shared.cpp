// The scene tests' fixture, shared with the tests of the scene's HUD pieces.
#include "../scene/scenefixture.cpp"
