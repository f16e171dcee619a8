// The play-through's fixture and the steps its runs share: the real game on the real data in
// assets/, driven only by timed input events through the platform's event poll (the replay
// source). A run is a list of steps; each either sends input, waits for a condition or checks
// what the game shows, and a failure names its step.
//
// Each run of the game is a child process with a fresh program state; the runs of one test share
// one private home, so a later run sees what an earlier one saved.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "events/replayeventsource.h"
#include "foundation/str.h"
#include "graphics/texture.h"
#include "privatehome.h"

class TWindow;
class TWindowManager;
class tGirl;
class tScene;

namespace playthrough {

namespace fs = std::filesystem;
using Replay = TReplayEventSource;
using Steps = std::vector<Replay::Step>;

// The colours the data set's generator draws them in (tools/qmassetgen.cpp).
struct Rgb {
    int r, g, b;
};
constexpr Rgb kHeroDress{224, 48, 140};
constexpr Rgb kMenuButton{150, 80, 160};
constexpr Rgb kGardenSky{120, 180, 240};
constexpr Rgb kGardenLawn{80, 170, 70};
constexpr Rgb kIron{44, 44, 54};
constexpr Rgb kHudBar{60, 35, 70};

// The replay of the run in this process, while it runs.
extern Replay* gReplay;
// The movies the game started, as its log says.
extern std::vector<std::string> gMovies;
// The story runs on a clock faster than the wall's; the front end on the real one.
extern bool gFastClock;

// The loose data tree, and the build's packed one (the archive beside the game).
extern std::string const kLooseTree;
extern std::string const kPackedTree;

// --- what the game is showing ---

bool MovieStarted(char const* name);
TWindowManager* Manager();
str TopModalName();
tScene* MainScene();
tScene* CloseUp();
bool InScene(char const* name);
tGirl* Actor(char const* name);
// Fails the run's current step unless ok.
void Check(bool ok, std::string const& what);

// A window of the top modal window, by name.
TWindow* Child(char const* name);
bool Shown(char const* name);
std::string TextOf(char const* name);

// --- input ---

Replay::Step At(std::string name, int32_t kind, std::function<bool(TSystemEvent&)> where, unsigned delayMs);
// A left click at a fixed screen point: move there, press, release.
void Click(Steps& steps, std::string const& name, int32_t x, int32_t y);
void Type(Steps& steps, std::string const& name, std::string const& text);
// On the fast clock a waiting time is given four times over: a loaded machine steps the game
// slower than that clock runs.
void Until(Steps& steps, std::string const& name, std::function<bool()> condition, unsigned timeoutMs = 20000);
void Do(Steps& steps, std::string const& name, std::function<void()> action);
void UntilScreen(Steps& s, std::string const& name, std::string file);
// Presses on one point, moves to another in a few steps and lets go there.
void Drag(Steps& s, std::string const& name, int32_t x0, int32_t y, int32_t x1);
// Escape as the platform sends it: the key, its character, the release.
void PressEscape(Steps& s, std::string const& name, unsigned delayMs);

// Sliders run from x 360 to 620 on the screen; the knob is 24 wide.
constexpr int kSliderLeft = 360, kSliderWidth = 260;
int SliderX(float value);

// --- frames read back ---

// Captures the next finished frame, then hands its pixels to the check.
void CheckFrame(Steps& steps, std::string const& name, std::function<void(TColor32 const*, unsigned)> check);
// Waits, with no input, for the next frame the game draws of its own accord (nothing here
// invalidates the screen) and keeps its pixels in the slot.
void UnpromptedFrame(Steps& steps, std::string const& name, std::vector<TColor32>* slot);
// Two frames drawn a while apart with no input in between: they differ where something moves.
void MovesWithoutInput(Steps& steps, std::string const& what);
bool Near(TColor32 c, Rgb want, int tolerance);
// How many pixels of the box (clipped to the frame) are near the colour.
int CountNear(TColor32 const* pixels, unsigned pitch, int x0, int y0, int x1, int y1, Rgb want, int tolerance);
// The lowest row of the box with the ink colour of the dialogs' texts; -1 without ink.
int LowestInk(TColor32 const* pixels, unsigned pitch, int x0, int x1, int y0, int y1);

// The whole of a file, empty when it cannot be read.
std::string FileText(std::string const& path);

// --- what is heard ---

// The file the marks of a recorded run go to; empty when the run is not recorded.
extern std::string gMarksFile;
// Notes when the step happened on the sound device's own clock of mixed sound.
void Mark(Steps& s, std::string const& name);

// --- the runs' beginnings and ends ---

void CreatePlayerAndStart(Steps& s, bool menuOpens = true);
void CloseAndConfirm(Steps& s);
void QuitFromTheMenu(Steps& s);

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { mHome.reset(); }

    // Runs the game in a child process on the data under the resource folder; the report says
    // "OK" or which step failed.
    std::string Run(std::string const& resources, std::function<void(Steps&)> script, int seconds);

    std::optional<PrivateHome> mHome;
    std::string mRoot;
};

}  // namespace playthrough
