// The metric commands, each function sending its fixed sequence to the game-state store.
#include "settings/metrics.h"

#include "engine/gamestate.h"
#include "engine/platform.h"

namespace {

// Both hooks are optional and null until set.
tMetricsObserver gObserver = nullptr;
tSceneNameSource gSceneNameSource = nullptr;
// Remembers that play has begun even while it is paused, so that MET_Resume can tell a pause from
// no play at all.
bool gInPlay = false;

// The loops over this list stop at the null, so new counters go before it. A counter added here is
// declared, reset and reported with no other change.
char const* const kPerSceneCounters[] = {"HintsClicked", nullptr};
char const* const kSessionStates[] = {"MapVisited",     "ButterfliesCollected",   "BottlesCollected",
                                      "NapkinVisited",  "ButterflyScreenVisited", "UniqueLocationVisited"};
char const* const kSnapshotStates[] = {"UniqueLocationVisited", "ButterfliesCollected", "BottlesCollected"};
int const kSnapshotMinutes[] = {15, 30, 45, 59};
// The order must match the row that MET_EndSession sends: the version, then kSessionTimers, then
// kSessionRowStates, 1 + 3 + 5 = 9 columns.
char const* const kSessionColumns[] = {"VersionNumber", "SessionTime",  "MainMenuScreenTime",
                                       "HelpScreenTime", "MapVisited",   "ButterfliesCollected",
                                       "BottlesCollected", "NapkinVisited", "ButterflyScreenVisited"};
char const* const kSessionTimers[] = {"SessionTime", "MainMenuScreenTime", "HelpScreenTime"};
char const* const kSessionRowStates[] = {"MapVisited", "ButterfliesCollected", "BottlesCollected",
                                         "NapkinVisited", "ButterflyScreenVisited"};

void Send(str const& key, str const& value) {
    if (TGameState* state = TGameState::GetInstance()) state->SetState(key, value);
    // The observer gets each command even when there is no game-state store.
    if (gObserver) gObserver(key, value);
}

void Send(str const& key, int value) { Send(key, str::getFormatted("%d", value)); }

void RestartTimer(char const* timer) {
    // Restarting alone is not relied on: the "1" that follows is the same value that the begin
    // functions send to their timers, with "0" at the end.
    Send(timer, "restart");
    Send(timer, "1");
}

void DeclareSceneChangeColumns() {
    // These columns have to stay in the order in which MET_EndScene sends its values: scene,
    // counters, time.
    Send("begin-status", "SceneChangeColumns");
    Send("add-value", "SceneName");
    for (char const* const* counter = kPerSceneCounters; *counter; ++counter) Send("add-value", *counter);
    Send("add-value", "SceneTime");
    Send("end-status", "SceneChangeColumns");
}

void DeclareInteractColumns() {
    Send("begin-status", "InteractWithCharacterColumns");
    Send("add-value", "SceneName");
    Send("add-value", "ClickedOnName");
    Send("add-value", "UsedObjectName");
    Send("end-status", "InteractWithCharacterColumns");
}

void DeclareProgressSnapshots() {
    for (int minutes : kSnapshotMinutes) {
        str name = str::getFormatted("Progress-%d", minutes);
        // For 15 minutes the keys are "begin-elapsed(15)" and "end-elapsed(15)", both with the
        // value "Progress-15" and the states listed between them.
        Send(str::getFormatted("begin-elapsed(%d)", minutes), name);
        for (char const* state : kSnapshotStates) Send("add-state", state);
        Send(str::getFormatted("end-elapsed(%d)", minutes), name);
    }
}

str ActiveSceneName() {
    str name = gSceneNameSource ? gSceneNameSource() : str();
    // A stand-by word keeps the scene's place in the row, so the values after it do not shift to
    // the left.
    return name.length() ? name : str("NULL");
}

}  // namespace

void MET_SetObserver(tMetricsObserver observer) { gObserver = observer; }
void MET_SetActiveSceneNameSource(tSceneNameSource source) { gSceneNameSource = source; }

void MET_BeginSession() {
    // Columns and snapshots are declared before any state is set. The per-scene counters are not
    // reset here but in MET_BeginScene.
    DeclareSceneChangeColumns();
    DeclareInteractColumns();
    DeclareProgressSnapshots();
    Send("SessionTime", 1);
    for (char const* state : kSessionStates) Send(state, 0);
}

void MET_EndSession() {
    // The session timer gets its "0" before the row below reports it.
    Send("SessionTime", 0);
    Send("begin-status", "SessionDataColumns");
    for (char const* column : kSessionColumns) Send("add-value", column);
    Send("end-status", "SessionDataColumns");
    Send("begin-session", "SessionData");
    Send("add-value", TPlatform::GetConfig(TPlatform::kGameVersion, ""));
    for (char const* timer : kSessionTimers) Send("add-timer", timer);
    for (char const* state : kSessionRowStates) Send("add-state", state);
    Send("end-session", "SessionData");
}

void MET_BeginPlay() {
    gInPlay = true;
    Send("PlayTime", "1");
    RestartTimer("TaskTime");
}

void MET_EndPlay() {
    // Cleared so that a later MET_Resume does not start the play timer again.
    gInPlay = false;
    Send("PlayTime", "0");
}

// Leaves gInPlay alone, which is what lets MET_Resume carry on.
void MET_Pause() { Send("PlayTime", "0"); }

void MET_Resume() {
    if (gInPlay) Send("PlayTime", "1");
}

void MET_BeginMainMenu() { Send("MainMenuScreenTime", "1"); }
void MET_EndMainMenu() { Send("MainMenuScreenTime", "0"); }
void MET_BeginHelp() { Send("HelpScreenTime", "1"); }
void MET_EndHelp() { Send("HelpScreenTime", "0"); }

// Just the middle argument is used. The row takes TaskTime before the restart, so each task is
// timed from the end of the previous one, or from MET_BeginPlay for the first.
void MET_TaskEvent(str, str task, str) {
    Send("begin-status", "TaskComplete");
    Send("add-value", task);
    Send("add-timer", "TaskTime");
    Send("end-status", "TaskComplete");
    RestartTimer("TaskTime");
}

void MET_Event(str table, str first, str second) {
    Send("begin-status", table);
    Send("add-value", ActiveSceneName());
    Send("add-value", first);
    // An empty second value is left out altogether, so the row then has two values instead of
    // three.
    if (second.length()) Send("add-value", second);
    Send("end-status", table);
}

// Zeroes the counters and the timer that MET_EndScene reports, so the old scene must be ended
// before the next one begins.
void MET_BeginScene(str) {
    for (char const* const* counter = kPerSceneCounters; *counter; ++counter) Send(*counter, 0);
    RestartTimer("SceneTime");
}

void MET_EndScene(str scene) {
    Send("begin-status", "SceneChange");
    Send("add-value", scene);
    // Counters go out as "add-state", naming the state instead of passing a number; this module
    // keeps no count itself.
    for (char const* const* counter = kPerSceneCounters; *counter; ++counter) Send("add-state", *counter);
    Send("add-timer", "SceneTime");
    Send("end-status", "SceneChange");
}

void MET_Relay(str key) { Send(key, 0); }

// "HintsClicked" is sent as the key "++HintsClicked" with "0", distinct from the plain key that
// MET_BeginScene sets to 0.
void MET_Count(str name) { Send(str("++") + name, 0); }
