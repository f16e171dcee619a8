// Session metrics: how a session is played (time in menus, help, play and each scene, scene
// changes, clicks, tasks, progress snapshots), sent as (key, value) commands to the engine's
// game-state store. A metrics handler registered with the store reads the command sequences;
// without one, the store only keeps the last value under each key.
#pragma once

#include "foundation/str.h"

void MET_BeginSession();
void MET_EndSession();
void MET_BeginPlay();
void MET_EndPlay();
void MET_Pause();
// Restarts the play timer only while play is on.
void MET_Resume();
void MET_BeginMainMenu();
void MET_EndMainMenu();
void MET_BeginHelp();
void MET_EndHelp();
// Only the task name is used.
void MET_TaskEvent(str unused1, str task, str unused2);
// One row of the table: the active scene, first and, when not empty, second.
void MET_Event(str table, str first, str second);
void MET_BeginScene(str unused);
void MET_EndScene(str scene);
void MET_Relay(str key);
// Counts the named counter up by one.
void MET_Count(str name);

// The name of the active scene for MET_Event; the scenes install it. Without one, or when it
// gives the empty string, rows name the scene "NULL".
using tSceneNameSource = str (*)();
void MET_SetActiveSceneNameSource(tSceneNameSource source);

// Sees every command after it went to the store; for tests. Null removes it.
using tMetricsObserver = void (*)(str const& key, str const& value);
void MET_SetObserver(tMetricsObserver observer);
