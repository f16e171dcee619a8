// The flash host's fixture, shared with the online tests.
#include "../online/flashfixture.cpp"
