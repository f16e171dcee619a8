// The window system's recording fixture, shared with the engine's window tests.
#include "../windows/windowfixture.cpp"
