// The game's scene list and its start modes. "quest/scenelist.lua" declares, once at start-up,
// the scenes in order (scene 0 starts a new game), the named mouse cursors and the awards. The
// start modes (STARTMODE) begin a game new, from the saved game or in activity mode.
#pragma once

#include <vector>

#include "foundation/str.h"

// One entry of the scene list: its label for the scene-choice screen, the scene's name (the key
// it is loaded and saved under, and the stem of its Lua file), and the file's folder ("/" last).
struct tSceneDesc {
    str id;
    str name;
    str folder;

    str GetFullPathFilename() const { return folder + name + ".lua"; }
};

extern std::vector<tSceneDesc> g_SceneDescs;
extern int gCurrentScene;

// Reads "quest/scenelist.lua" in a Lua state of its own: the awards, the scenes (and the window
// script's global "kSceneCount") and the cursors. From then on the scene loader finds each
// listed scene's file and folder here.
void InitializeSceneNames();

// The entry of that scene name; null when the list has none.
tSceneDesc const* FindSceneDesc(str const& name);
// The scene loader's file look-up: a listed scene's script file and asset folder.
bool LookUpSceneFile(str const& name, str& scriptFile, str& folder);

// Makes scene index current, records it in the game state and loads it; false for an index
// outside the list or a scene that fails to load.
bool LoadSceneNumber(int index);
bool StartNewGame();
bool LoadDefaultGame();
bool StartActivityMode();

// Makes these the start modes the settings' "SetStartMode" runs.
void InstallStartModes();

// Loads a scene by name into the main scene (TheScene); false without a main scene. A loader
// set here takes the main scene's place (tests record the loads with it); null restores it.
using tSceneLoader = bool (*)(str const& name);
void SetSceneLoader(tSceneLoader loader);
bool LoadMainSceneByName(str const& name);
