// The play-through of the front end: every screen of the menu used as a player would, from the
// name entry of the first start to the credits, with a hiscore server on 127.0.0.1 the test
// starts, and what the options saved seen again after a restart.
#include "playthroughfixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "../online/testhttpserver.h"
#include "engine/platform.h"
#include "files/prefs.h"
#include "linux/browser.h"
#include "online/qmhiscores.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "ui/windowhelpers.h"
#include "widgets/button.h"
#include "widgets/slider.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"
#include "world/tgamestate.h"

namespace playthrough {
namespace {

// Builds the front-end play-through as lists of named steps: the screen functions append clicks,
// typed text and checks to a Steps list, and the test at the end chains them into two runs. Checks
// are lambdas that read the game's state when their turn comes, after the function that queued
// them has returned, so they capture by value. The screen functions begin and end at the main
// menu, except NameEntry, which begins at the name dialog. Their order matters, because players,
// saved games and scores left by one are expected by the next. gSavedLevel carries the music level
// between steps of the second run.
int gSavedLevel = -1;

// A hiscore server in a process of its own. The game runs in a child forked from the test
// process, and a fork taken while a server thread runs in this process can leave the child a
// lock that thread held (the sanitizers' allocator lock is one), which hangs the game.
class ServerProcess {
public:
    // Returns only once the child has sent its address and closed the pipe, so url() is complete
    // from then on. If pipe() or fork() fails, the address stays empty and mPid stays at -1. The
    // handler runs in the child's memory, so what it learns can reach the test only through
    // something outside both processes, such as a file.
    explicit ServerProcess(TestHttpServer::Handler handler) {
        int fds[2];
        if (pipe(fds) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            TestHttpServer server(20, std::move(handler));
            std::string url = server.url();
            if (write(fds[1], url.data(), url.size()) < 0) _exit(1);
            close(fds[1]);
            // The child must not leave this branch, or it would go on running the test's own code
            // as a second copy. The loop matters because pause() returns after a handled signal;
            // it also keeps the server object alive on this stack.
            for (;;) pause();
        }
        // The parent has to drop its own write end first: read() reports the end of the data only
        // when no process holds that end open, so otherwise the loop below would wait forever.
        close(fds[1]);
        char buffer[256];
        // A read may deliver only part of the address, so the pieces are joined until read()
        // returns 0 at the end of the data, or -1 on an error.
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) mUrl.append(buffer, size_t(n));
        close(fds[0]);
    }
    ~ServerProcess() {
        // Without this guard a failed fork would lead to kill(-1, SIGKILL), which signals every
        // process the user is allowed to signal.
        if (mPid <= 0) return;
        kill(mPid, SIGKILL);
        // Collects the killed child, which would otherwise stay behind as a zombie until the test
        // process ends.
        waitpid(mPid, nullptr, 0);
    }
    std::string const& url() const { return mUrl; }

private:
    pid_t mPid = -1;
    std::string mUrl;
};

// A file that does not exist gives 0, since the stream fails to open and the first getline fails
// with it. A last line without a newline still counts.
size_t LinesIn(std::string const& file) {
    std::ifstream in(file);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// --- the front end, screen by screen ---
// Dialog panels are 500 x 380 at (150, 110), with their bottom buttons centred at x 238, 400 and
// 562, y 454; the small popups are 420 x 220 at (190, 190).

TButton* ButtonOf(char const* name) { return GetCast<TButton>(Child(name)); }

// False for a button that is absent as well as for one that is off, so checks that a button is
// unlit are paired with one that its neighbour is lit.
bool ButtonOn(char const* name) {
    TButton* button = ButtonOf(name);
    return button && button->IsOn();
}

// The expected text is copied into the step because the check runs later. The window name is kept
// as a bare pointer, so pass a string literal or something else that outlives the run.
void CheckText(Steps& s, std::string const& name, char const* window, std::string want) {
    Do(s, name, [window, want] { Check(TextOf(window) == want, std::string(window) + " reads \"" + TextOf(window) + "\""); });
}

// Typed text as the platform sends it: one text event per UTF-16 unit.
void TypeUnits(Steps& s, std::string const& name, std::u16string const& text) {
    // A character beyond U+FFFF takes two events: the refused text in NameEntry, U+540D and
    // U+1F600, goes out as the three units D83D and DE00 after 540D.
    for (char16_t unit : text) s.push_back(Replay::Text(name, 40, uint16_t(unit)));
}

// Reads the value of the current player, so the answer depends on who is selected. Without a
// settings object it gives -1 rather than 0, which keeps a check such as "soundoff is 0" from
// passing by accident.
int Pref(char const* key) {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetPrefs()->GetInt(key, -1, settings->GetCurrentUser()) : -1;
}

// These are the UTF-8 bytes the game is expected to store, while the steps type the same name as
// UTF-16: seven units there, eight bytes here.
std::string const kTypedName = "Zo\xc3\xab <b>";  // "Zoe" with a diaeresis, and markup

void NameEntry(Steps& s) {
    UntilScreen(s, "the new player dialog opens", "scripts/newplayer.lua");
    Do(s, "OK waits for a name, and the first player has nothing to cancel to", [] {
        Check(!Shown("ok"), "OK shows before anything is typed");
        Check(!Child("cancel"), "a Cancel button at the first start");
    });
    // Enter arrives as a key event and then as a text event, and either could confirm the dialog,
    // so both are sent before the number of players is checked.
    s.push_back(Replay::Key("press Enter on the empty entry", 60, '\r', 36, true));
    s.push_back(Replay::Text("press Enter (its text)", 0, '\r'));
    Do(s, "Enter makes no player of the prompt", [] { Check(TSettings::GetInstance()->GetNumUsers() == 0, "a player was made"); });
    TypeUnits(s, "type spaces only", u"   ");
    Do(s, "a name of spaces shows no OK", [] { Check(!Shown("ok"), "OK shows for a blank name"); });
    s.push_back(Replay::Key("press Enter on the spaces", 60, '\r', 36, true));
    s.push_back(Replay::Text("press Enter on the spaces (its text)", 0, '\r'));
    Do(s, "Enter makes no player of spaces", [] { Check(TSettings::GetInstance()->GetNumUsers() == 0, "a blank player was made"); });
    // One backspace for each of the three spaces, so that the next check for an empty field is
    // about the refused letters alone.
    TypeUnits(s, "rub the spaces out", u"\b\b\b");
    TypeUnits(s, "type letters the font cannot write", u"\u540d\U0001F600");
    Do(s, "they are refused with a word", [] {
        Check(Shown("badletter"), "no word says the letters were refused");
        Check(TextOf("nameentry").empty(), "the field reads \"" + TextOf("nameentry") + "\"");
        Check(!Shown("ok"), "OK shows for refused letters");
    });
    // The check before this one sees only that the window is shown. This one looks for drawn
    // pixels in its area, where a negative row means no ink was found.
    CheckFrame(s, "the refusal's word is drawn", [](TColor32 const* p, unsigned pitch) {
        Check(LowestInk(p, pitch, 210, 590, 306, 340) >= 0, "no ink where the word should be");
    });
    TypeUnits(s, "type a name with a letter outside ASCII and markup", u"Zo\u00eb <b>");
    Do(s, "OK shows once typed, and the word goes", [] {
        Check(Shown("ok"), "OK is hidden after typing");
        Check(!Shown("badletter"), "the refusal's word stays");
    });
    Click(s, "confirm the name", 400, 358);  // OK alone, in the middle
    UntilScreen(s, "the main menu opens", "scripts/mainmenu.lua");
    Do(s, "the player has the typed name", [] {
        Check(TSettings::GetInstance()->GetUserName(0) == kTypedName.c_str(),
              "the player is named \"" + std::string(TSettings::GetInstance()->GetUserName(0).c_str()) + "\"");
    });
}

void MainMenu(Steps& s) {
    // The name is shown as typed: its '<' escaped, so no markup applies.
    CheckText(s, "a new player is welcomed, markup shown as typed", "welcome", "Welcome, Zo\xc3\xab \\<b>!");
    Do(s, "without a saved game the column closes up", [] {
        Check(!Child("load_game"), "a Continue button without a saved game");
        // Menu buttons stand 52 apart. Without Continue, Change Player has its top at 212 and is
        // clicked at y 234; with a saved game everything below New Game moves down by 52, so its
        // top is 264 and Options is clicked at 338 instead of 286.
        Check(Child("changeplayer") && Child("changeplayer")->GetRect().top == 212, "Change Player is not below New Game");
    });
    s.push_back(Replay::Move("point at the title", 200, 400, 60));
    Until(s, "the title's hint shows", [] { return TextOf("tooltip") == "Point and click your way home"; }, 3000);
    s.push_back(Replay::Move("leave the title", 200, 700, 500));
    MovesWithoutInput(s, "the menu's sparks");
}

// Starts with one player at index 0 and ends with the same one, current again. The later hiscore
// steps rely on this, as they look for that player's name in the first row.
void ChangePlayers(Steps& s) {
    Click(s, "open the players", 170, 234);
    UntilScreen(s, "the players open", "scripts/chooseplayer.lua");
    CheckText(s, "the name shows without a '#'", "label0", "Zo\xc3\xab \\<b>");
    Click(s, "add a player", 238, 454);
    UntilScreen(s, "the new player dialog opens over the players", "scripts/newplayer.lua");
    TypeUnits(s, "type the first player's name again", u"Zo\u00eb <b>");
    // Opened over the player list, this dialog has its OK at x 310, not at 400 as at the first
    // start.
    Click(s, "confirm the name in use", 310, 358);
    // Both conditions are needed: the word must show while the dialog is still on top, which
    // proves that the name in use did not close it.
    Until(s, "the name is refused", [] { return TopModalName() == "scripts/newplayer.lua" && Shown("nameinuse"); }, 3000);
    // Seven backspaces for the seven typed units: Z, o, the accented e, a space, and the three
    // characters of the markup.
    TypeUnits(s, "rub the name out", u"\b\b\b\b\b\b\b");
    Do(s, "editing the name takes the word away", [] { Check(!Shown("nameinuse"), "the word stays while editing"); });
    Type(s, "type the second name", "Bo");
    Click(s, "confirm the second name", 310, 358);
    UntilScreen(s, "back at the players", "scripts/chooseplayer.lua");
    Do(s, "the new player is current and lit alone", [] {
        Check(TSettings::GetInstance()->GetCurrentUser() == 1, "the new player is not current");
        Check(ButtonOn("button1") && !ButtonOn("button0"), "not only the new player's button is lit");
    });
    Click(s, "select the first player", 280, 196);
    Do(s, "one button is lit", [] { Check(ButtonOn("button0") && !ButtonOn("button1"), "both buttons are lit"); });
    Click(s, "select the second player", 520, 196);
    Click(s, "delete the selected player", 400, 454);
    UntilScreen(s, "deleting asks first", "scripts/confirm.lua");
    Do(s, "the question names the player once, as typed, and says the awards go too", [] {
        Check(TextOf("body") == "Bo will be removed, with the saved game and the awards.", "the question reads \"" + TextOf("body") + "\"");
    });
    CheckFrame(s, "the delete question", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 200, 250, 600, 330, {50, 25, 60}, 40) > 200, "no question written");
    });
    // The two answers of this popup lie 90 to either side of its centre at x 400: yes at 310, no
    // at 490.
    Click(s, "do not delete", 490, 368);
    UntilScreen(s, "back at the players after no", "scripts/chooseplayer.lua");
    Do(s, "no deletes nobody", [] { Check(TSettings::GetInstance()->GetNumUsers() == 2, "a player went"); });
    Click(s, "delete again", 400, 454);
    UntilScreen(s, "deleting asks again", "scripts/confirm.lua");
    Click(s, "yes, delete", 310, 368);
    UntilScreen(s, "back at the players after yes", "scripts/chooseplayer.lua");
    Do(s, "the second player is gone", [] {
        Check(TSettings::GetInstance()->GetNumUsers() == 1, "not one player left");
        Check(!Shown("button1"), "the deleted player's button shows");
    });
    Click(s, "select the remaining player", 280, 196);
    Click(s, "OK", 562, 454);
    UntilScreen(s, "back at the menu from the players", "scripts/mainmenu.lua");
    Do(s, "OK made the selected player current", [] {
        Check(TSettings::GetInstance()->GetCurrentUserName() == kTypedName.c_str(), "another player is current");
    });
}

void SetOptions(Steps& s) {
    Click(s, "open the options", 170, 286);
    UntilScreen(s, "the options open", "scripts/options.lua");
    CheckFrame(s, "the options show thin rails inside the panel", [](TColor32 const* p, unsigned pitch) {
        // Below the last slider, above the switches, the panel's own paper.
        Check(CountNear(p, pitch, 360, 372, 620, 384, {250, 240, 220}, 12) > 2500, "something covers the panel below the sliders");
        // The strip is 260 by 12, or 3120 pixels. More than 300 in the rail's colour means more
        // than one full row of it, while the paper check above asks for about four fifths of a
        // strip of the same size.
        Check(CountNear(p, pitch, 360, 186, 620, 198, {120, 60, 120}, 30) > 300, "no rail for the first slider");
        Check(CountNear(p, pitch, 0, 0, 800, 30, {40, 30, 80}, 30) > 10000, "no menu sky around the panel");
    });
    // Starts at 0.75, where the handle has to be for the drag to catch it, and ends a quarter of
    // the way along the rail. That should save about 250 of 1000; the check below allows 10 either
    // way, as the result depends on whole pixels.
    Drag(s, "drag the music level down", SliderX(0.75f), 231, kSliderLeft + kSliderWidth / 4);
    // Comes straight after the drag on purpose: a slider that still held the mouse would swallow
    // this click, and mute would stay off.
    Click(s, "mute at once after the drag", 440, 404);
    Do(s, "the first click after the drag counts", [] { Check(ButtonOn("mutebox"), "mute is not on"); });
    Click(s, "unmute", 440, 404);
    // Lets go 20 pixels past the right end, so the value must stop at the end of the range. That
    // is why the checks can ask for exactly 1000 and, after the restart, exactly 1.0.
    Drag(s, "drag the walk speed up", SliderX(0.0f), 311, kSliderLeft + kSliderWidth + 20);
    Click(s, "OK saves", 562, 454);
    UntilScreen(s, "back at the menu from the options", "scripts/mainmenu.lua");
    Do(s, "the levels are saved and the walk speed applies", [] {
        Check(std::abs(Pref("musiclevel") - 250) <= 10, "music level " + std::to_string(Pref("musiclevel")));
        Check(Pref("walkspeed") == 1000, "walk speed " + std::to_string(Pref("walkspeed")));
        Check(Pref("soundoff") == 0, "still muted");
        Check(TSettings::GetInstance()->GetRangedWalkSpeed() == 3.0f, "the walk speed does not apply");
    });
}

void OptionsAfterARestart(Steps& s) {
    UntilScreen(s, "the menu opens after the restart", "scripts/mainmenu.lua");
    // The drag fixes the level only to within 10, so the later checks compare with what was really
    // saved instead of with 250.
    Do(s, "remember the saved music level", [] { gSavedLevel = Pref("musiclevel"); });
    Click(s, "open the options again", 170, 338);  // below Continue
    UntilScreen(s, "the options open again", "scripts/options.lua");
    Do(s, "the sliders show the saved levels", [] {
        TSlider* music = GetCast<TSlider>(Child("musiclevelslider"));
        TSlider* walk = GetCast<TSlider>(Child("walkspeedslider"));
        // The slider runs from 0 to 1 and the saved level from 0 to 1000. A level of 247 shows as
        // 0.247, and a difference below 1 after scaling back allows for float rounding.
        Check(music && std::abs(music->GetValue() * 1000 - float(gSavedLevel)) < 1, "the music slider forgot its level");
        Check(walk && walk->GetValue() == 1.0f, "the walk slider forgot its level");
    });
    Click(s, "OK without changes", 562, 454);
    UntilScreen(s, "back at the menu", "scripts/mainmenu.lua");
    // Catches a level that drifts by rounding on its way to the slider and back: a saved 247 must
    // still be 247 after an OK that changed nothing.
    Do(s, "saving unchanged keeps the levels", [] {
        Check(Pref("musiclevel") == gSavedLevel, "the music level moved to " + std::to_string(Pref("musiclevel")));
        Check(Pref("walkspeed") == 1000, "the walk speed moved");
    });
}

// Before any score: the table says it is empty, and a game of one mode offers no other modes.
void EmptyHiscores(Steps& s) {
    // Has to run before ScoresAndASubmission sets a score, since afterwards the table is no longer
    // empty.
    Click(s, "open the hiscores before any score", 410, 286);
    UntilScreen(s, "the empty hiscores open", "scripts/hiscores.lua");
    CheckText(s, "the adventure's mode", "gamemode", "Adventure");
    Do(s, "the empty table says so, with no modes to browse", [] {
        Check(!Shown("name1"), "a row in an empty table");
        Check(Shown("noscores") && TextOf("noscores") == "No scores yet", "an empty table says nothing");
        Check(!Shown("gamemodeleft") && !Shown("gamemoderight"), "mode arrows in a game of one mode");
        Check(!Shown("submit"), "Submit with nothing to send");
    });
    Click(s, "close the empty hiscores", 562, 454);
    UntilScreen(s, "back at the menu from the empty hiscores", "scripts/mainmenu.lua");
}

void BrowseAwards(Steps& s) {
    Click(s, "open the awards", 410, 182);
    UntilScreen(s, "the awards open", "scripts/awards.lua");
    CheckText(s, "the first award's title", "item_title", "Under the Hare");
    CheckText(s, "its teaser while not earned", "item_body", "Grandmother left a note somewhere outside.");
    Do(s, "the first award offers only Next", [] { Check(!Shown("go_left") && Shown("go_right"), "Previous shows, or Next not"); });
    CheckFrame(s, "an award not earned is a grey medal", [](TColor32 const* p, unsigned pitch) {
        // The area is 100 by 100 pixels. Fewer than 50 gold ones count as no gold here, while an
        // earned medal must have over 1000, so a few stray pixels cannot confuse the two.
        Check(CountNear(p, pitch, 350, 170, 450, 270, {235, 190, 40}, 30) < 50, "a gold medal for an award not earned");
        Check(CountNear(p, pitch, 350, 170, 450, 270, {150, 150, 150}, 40) > 1500, "no grey medal");
    });
    // The award is earned while the screen is already open, so its page must look the state up
    // when it is turned to. This has to come before the clicks that lead there.
    Do(s, "earn the ending", [] { gGamestate.EarnAward("award_end"); });
    // Every place belongs to this story: a title of its own on each of the twelve.
    for (int i = 1; i < 12; ++i) {
        Click(s, "next award", 400, 454);
        Do(s, "award " + std::to_string(i + 1) + " is of this story", [i] {
            Check(TextOf("item_title") != "Not in this story" && TextOf("item_title") != "An award",
                  "place " + std::to_string(i + 1) + " reads \"" + TextOf("item_title") + "\"");
            Check(TextOf("item_place") == std::to_string(i + 1) + " / 12", "place reads " + TextOf("item_place"));
        });
        // Counting starts at place 1 with no clicks, so i == 7 is place 8 after seven clicks: the
        // ending's award.
        if (i == 7) {
            CheckText(s, "the ending's award once earned", "item_body", "You opened the garden gate and went home.");
            CheckFrame(s, "an earned award is its gold medal", [](TColor32 const* p, unsigned pitch) {
                Check(CountNear(p, pitch, 350, 170, 450, 270, {235, 190, 40}, 30) > 1000, "no gold medal for an earned award");
            });
        }
    }
    Do(s, "the last award offers only Previous", [] { Check(Shown("go_left") && !Shown("go_right"), "Next shows, or Previous not"); });
    Click(s, "close the awards", 562, 454);
    UntilScreen(s, "back at the menu from the awards", "scripts/mainmenu.lua");
}

// Needs a running game with the pause screen closed. The from text only tells the step names
// apart, as two rooms are left this way.
void PauseToTheMenu(Steps& s, std::string const& from) {
    PressEscape(s, "press Escape", 300);
    UntilScreen(s, "the pause screen opens", "scripts/pause.lua");
    // A label over the room can outlast the key press for a while, so this waits for it to go
    // instead of checking at once.
    Until(s, "no label of the room shows through it", [] { return !MainScene()->GetFloatText(); }, 2000);
    Click(s, "back to the menu", 400, 358);
    UntilScreen(s, "back at the menu from " + from, "scripts/mainmenu.lua");
}

// The first new game starts at once; with its save present, Continue shows and another new
// game asks before it would replace the save.
void NewGameOverASave(Steps& s) {
    Click(s, "start the first game", 170, 182);
    Until(s, "the lane loads without a question", [] { return InScene("lane") && Actor("hero"); });
    PauseToTheMenu(s, "the lane");
    Do(s, "Continue shows with the saved game", [] {
        Check(lf_IsSavedGamePresent() && Shown("load_game"), "no Continue with a saved game");
        Check(Child("changeplayer")->GetRect().top == 264, "Change Player is not below Continue");
    });
    Click(s, "a new game over the saved one", 170, 182);
    UntilScreen(s, "a new game asks first", "scripts/confirm.lua");
    Click(s, "keep the saved game", 490, 368);
    UntilScreen(s, "back at the menu, nothing started", "scripts/mainmenu.lua");
    // A game pointer that is null shows that answering no started nothing in the background.
    Do(s, "the saved game is kept", [] { Check(lf_IsSavedGamePresent() && !g_pGame, "the saved game went or a game runs"); });
}

// With a saved game the left column is New Game, Continue, Change Player, Options, Choose Scene.
// The rooms stand in one column in the middle of the panel; a fresh game over the saved one
// asks first, as New Game does.
void ChooseAndStartAScene(Steps& s) {
    // Fifth in the column now that Continue shows: 182 + 4 * 52 = 390.
    Click(s, "open the scenes", 170, 390);
    UntilScreen(s, "the scenes open", "scripts/choosescene.lua");
    CheckText(s, "the fourth scene's name", "label3", "The Garden");
    Do(s, "the six rooms stand in two columns in the middle, no close-up among them", [] {
        for (int i = 0; i < 6; ++i) Check(Shown(("button" + std::to_string(i)).c_str()), "room " + std::to_string(i) + " is hidden");
        TRect first, last;
        Child("button0")->GetWindowRect(&first);
        Child("button5")->GetWindowRect(&last);
        // The panel begins at x 150, so the columns begin at 170 and 410 on the screen.
        Check(first.left == 150 + 20 && last.left == 150 + 260, "not two columns");
        // Compares the gap above the first button with the gap below the last, in a space from 96
        // to 316 inside the panel. On the screen that is y 206 to 426 with its middle at 316,
        // where the garden's button in the middle row is clicked.
        Check(first.top - 110 - 96 == 316 - (last.bottom - 110), "the columns are not in the middle of their space");
    });
    Click(s, "choose the garden", 520, 316);
    Do(s, "the garden is chosen alone", [] { Check(ButtonOn("button3") && !ButtonOn("button0"), "the choice does not show"); });
    Click(s, "play there", 238, 454);
    UntilScreen(s, "a fresh game over the saved one asks first", "scripts/confirm.lua");
    Click(s, "yes, start afresh", 310, 368);
    Until(s, "the garden starts", [] { return InScene("garden") && Actor("hero"); });
    PauseToTheMenu(s, "the garden");
}

void ScoresAndASubmission(Steps& s) {
    // Sets the mode and score directly instead of playing the adventure to its end; opening the
    // hiscores must then show them as the first row.
    Do(s, "a finished adventure's score", [] {
        TSettings::GetInstance()->SetCurrentGameMode(1);
        gGamestate.SetScore(640);
    });
    Click(s, "open the hiscores", 410, 286);
    UntilScreen(s, "the hiscores open", "scripts/hiscores.lua");
    CheckText(s, "the adventure's mode", "gamemode", "Adventure");
    CheckText(s, "the player's row", "name1", "Zo\xc3\xab \\<b>");
    CheckText(s, "the score", "score1", "640");
    Do(s, "the screen's buttons", [] {
        Check(Shown("submit") && !Shown("noscores"), "no submit button, or the table says it is empty");
        TWindow* panel = Child("leftpanel");
        TRect r;
        if (panel) panel->GetWindowRect(&r);
        // The null check comes first because r is filled in only when the panel exists.
        Check(panel && r.left >= 150 && r.right <= 650, "the local panel is outside the dialog");
    });
    CheckFrame(s, "the hiscores show the row inside the dialog", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 150, 110, 650, 490, {50, 25, 60}, 40) > 400, "no ink in the dialog");
        // "1.", "Zoë <b>" and "640" have no descenders: on one line, their ink ends on one row.
        int rank = LowestInk(p, pitch, 245, 281, 226, 258), name = LowestInk(p, pitch, 307, 467, 226, 258),
            score = LowestInk(p, pitch, 467, 545, 226, 258);
        // A column without ink gives a negative row and fails here too, either directly for the
        // rank or through its distance from the rank.
        Check(rank > 0 && std::abs(rank - name) <= 1 && std::abs(score - name) <= 1,
              "the row's ink ends at y " + std::to_string(rank) + ", " + std::to_string(name) + ", " + std::to_string(score));
    });
    Click(s, "submit the score", 238, 454);
    UntilScreen(s, "the submission opens", "scripts/submit.lua");
    Do(s, "the form shows its fields and no connecting", [] {
        Check(Shown("nameedit_field") && Shown("accountedit_field"), "no fields");
        Check(!Shown("submitconnect"), "connecting shows from the start");
        // The player's own name is offered only when the server can take it (no accents).
        Check(TextOf("nameedit").empty() && !Shown("submittoserver"), "the form offers a name the server refuses");
    });
    CheckFrame(s, "the submission's fields show as white boxes", [](TColor32 const* p, unsigned pitch) {
        // Each field's area is 300 by 36, or 10800 pixels, so 8000 white ones leave about a
        // quarter for edges and anything drawn inside.
        Check(CountNear(p, pitch, 330, 210, 630, 246, {255, 255, 255}, 4) > 8000, "no name field");
        Check(CountNear(p, pitch, 330, 306, 630, 342, {255, 255, 255}, 4) > 8000, "no password field");
    });
    Type(s, "type the name to submit", "Zoe");
    Click(s, "send", 238, 454);
    UntilScreen(s, "the submission closes", "scripts/hiscores.lua");
    // "Far" occurs only in the server's reply, so seeing it in the first row proves that the list
    // came over the connection and is not the local table. The long limit leaves time for the
    // requests.
    Until(s, "the server's list shows", [] { return TextOf("name1") == "Far" && Shown("congratulations"); }, 10000);
    Click(s, "back to this computer", 400, 454);
    CheckText(s, "the local table again", "name1", "Zo\xc3\xab \\<b>");
    Click(s, "close the hiscores", 562, 454);
    UntilScreen(s, "back at the menu from the hiscores", "scripts/mainmenu.lua");
}

// Without a score server there is nothing to send to: the score shows, the Submit button not.
void ScoresWithoutAServer(Steps& s) {
    Click(s, "open the hiscores", 410, 286);
    UntilScreen(s, "the hiscores open", "scripts/hiscores.lua");
    Do(s, "the score shows without a Submit button", [] {
        // The score was made in the first run, so finding it here also shows that the table
        // outlived the restart.
        Check(TextOf("score1") == "640", "score1 reads \"" + TextOf("score1") + "\"");
        Check(!Shown("submit"), "a Submit button without a score server");
    });
    Click(s, "close the hiscores", 562, 454);
    UntilScreen(s, "back at the menu", "scripts/mainmenu.lua");
}

void MoreGamesAndCredits(Steps& s) {
    Click(s, "open more games", 410, 338);
    UntilScreen(s, "more games opens", "scripts/xsell.lua");
    Do(s, "the cross-sell file's texts show", [] {
        Check(TextOf("descrip1").find("There are no other games yet") != std::string::npos, "no description");
        Check(TextOf("centertext1") == "The next story is on its way.", "no centre text");
    });
    // With an opener that does not exist the launch must fail, which brings up the message with
    // the address and keeps the test from starting a real browser. It has to be set before the
    // website button is clicked.
    Do(s, "no browser can be started", [] { qmSetBrowserOpener("/nonexistent/xdg-open"); });
    Click(s, "open the website", 238, 454);
    UntilScreen(s, "the address is shown instead", "scripts/ok.lua");
    Do(s, "the message gives the address", [] {
        Check(TextOf("body").find("https://www.tinderloft.example/") != std::string::npos, "no address in the message");
    });
    Click(s, "close the message", 400, 374);
    UntilScreen(s, "back at more games", "scripts/xsell.lua");
    Click(s, "close more games", 562, 454);
    UntilScreen(s, "back at the menu from more games", "scripts/mainmenu.lua");
    Click(s, "open the credits", 410, 234);
    UntilScreen(s, "the credits open", "scripts/credits.lua");
    CheckFrame(s, "the first line shows in the header colour", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 30, 90, 770, 130, {255, 224, 128}, 40) > 100, "no header-coloured first line");
        // The area is 740 by 420, or 310800 pixels, so about four fifths must be the plain dark
        // background, with the text taking the rest.
        Check(CountNear(p, pitch, 30, 90, 770, 510, {30, 20, 50}, 4) > 250000, "the sky shows through the credits");
    });
    Click(s, "close the credits", 700, 558);
    UntilScreen(s, "back at the menu from the credits", "scripts/mainmenu.lua");
}

// The front end in two runs on one home: the first uses every screen (players, options,
// scenes, awards, hiscores with a submission to a server on 127.0.0.1, more games, credits);
// the second sees the options it saved and, with no server set, no Submit button.
TEST_F(Playthrough, EveryFrontEndScreenDoesItsJob) {
    std::string submissions = mRoot + "/submissions.txt";
    ServerProcess server([submissions](TestHttpServer::Request const& r) {
        if (r.body.find("action=submit") != std::string::npos) {
            // Opens and closes the file for each submission, so the line is written out at once.
            // The server process ends by SIGKILL and would lose anything still buffered.
            std::ofstream(submissions, std::ios::app) << "submit\n";
            return TestHttpServer::Reply{"<hiscore><score/></hiscore>"};
        }
        if (r.body.find("action=tables") != std::string::npos)
            return TestHttpServer::Reply{"<hiscore><tables><table table=\"t1\" name=\"All time\"/></tables></hiscore>"};
        // Answers whatever is neither a submission nor a request for the tables. It lists the
        // submitted "Zoe" with 640 second, behind "Far".
        return TestHttpServer::Reply{"<hiscore><scores><score name=\"Far\" score=\"900\" rank=\"1\" anonymous=\"true\"/>"
                                     "<score name=\"Zoe\" score=\"640\" rank=\"2\" anonymous=\"true\"/></scores></hiscore>"};
    });
    ASSERT_EQ(Run(kLooseTree, [&server](Steps& s) {
        // Set before the first step, so the address is known before any screen asks for it. The
        // second run leaves it unset, which is what hides its Submit button.
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, server.url().c_str());
        NameEntry(s);
        MainMenu(s);
        ChangePlayers(s);
        SetOptions(s);
        EmptyHiscores(s);
        BrowseAwards(s);
        NewGameOverASave(s);
        ChooseAndStartAScene(s);
        ScoresAndASubmission(s);
        MoreGamesAndCredits(s);
        QuitFromTheMenu(s);
    }, 110), "OK");
    // Exactly one: a submission that never arrived leaves no file and counts 0, and one sent twice
    // counts 2.
    EXPECT_EQ(LinesIn(submissions), 1u);
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        OptionsAfterARestart(s);
        ScoresWithoutAServer(s);
        QuitFromTheMenu(s);
    }, 55), "OK");
}

}  // namespace
}  // namespace playthrough
