// A hook that the engine's start-up and teardown report each of their steps to, by name, so a
// test can check their order. Nothing is reported while no hook is set.
#pragma once

using TLifecycleTrace = void (*)(char const* step);

void qmSetLifecycleTrace(TLifecycleTrace trace);
void qmTraceLifecycle(char const* step);
