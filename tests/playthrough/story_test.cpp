// The play-through of the story: the whole adventure, room by room, from a new player's first
// game to the gate, in two runs (the second resumes the game the first saved), checking as it
// goes the scenes, the bag, the awards, the saved game and frames read back from the screen.
#include "playthroughfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actors/girl.h"
#include "gfx/flashminder.h"
#include "graphics/renderer.h"
#include "online/qmhiscores.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "text/textgraphic.h"
#include "text/textsprite.h"
#include "ui/windowhelpers.h"
#include "world/inventory.h"
#include "world/tgamestate.h"

namespace playthrough {
namespace {

// A click on a point of the world of the main scene, placed on the screen where the camera
// shows it when the click happens.
void ClickWorld(Steps& steps, std::string const& name, std::function<tVector2<float>()> world) {
    auto where = [world](TSystemEvent& e) {
        tScene* scene = MainScene();
        if (!scene) return false;
        tVector2<float> p = world() - scene->GetCameraPosition();
        e.x = int32_t(std::lround(p.x));
        e.y = int32_t(std::lround(p.y));
        e.button = TSystemEvent::kButtonLeft;
        return e.x >= 0 && e.x < 800 && e.y >= 0 && e.y < 600;
    };
    steps.push_back(At(name + " (point)", TSystemEvent::kMouseMoved, where, 120));
    steps.push_back(At(name, TSystemEvent::kMouseDown, where, 60));
    steps.push_back(At(name + " (release)", TSystemEvent::kMouseUp, where, 60));
}

void UntilHeroStands(Steps& steps, std::string const& name) {
    Until(steps, name, [] {
        tGirl* hero = Actor("hero");
        return hero && hero->AtTarget();
    });
}

bool HeroFree() {
    tGirl* hero = Actor("hero");
    return hero && hero->GetMode() == MODE::FOLLOWCLICKS && gGamestate.Get("busy") == 0;
}

// Whether the actor stands well inside the screen (the camera shows it).
bool OnScreen(char const* actor) {
    tGirl* girl = Actor(actor);
    if (!girl) return false;
    float x = girl->GetPosition().x - MainScene()->GetCameraPosition().x;
    return x > -20 && x < 780;
}

// Walks the hero along the floor towards an actor the camera does not show yet: up to three
// walks to the edge of the screen on its side (a walk to where she stands once it shows).
void BringIntoView(Steps& steps, std::string const& name, char const* actor) {
    Until(steps, name + " (the hero is free)", HeroFree, 60000);
    for (int i = 0; i < 3; ++i) {
        ClickWorld(steps, name + " (walk that way)", [actor] {
            tGirl* hero = Actor("hero");
            tGirl* girl = Actor(actor);
            if (!hero || !girl || OnScreen(actor)) return hero ? hero->GetPosition() : tVector2<float>(-1000, -1000);
            float camera = MainScene()->GetCameraPosition().x;
            float x = girl->GetPosition().x > camera + 400 ? camera + 740 : camera + 60;
            return tVector2<float>(x, 490);
        });
        UntilHeroStands(steps, name + " (walked)");
    }
}

// Clicks an actor where the camera shows it: a person a little above the feet, a thing in its
// picture.
void ClickTarget(Steps& steps, std::string const& name, char const* actor, float lift) {
    ClickWorld(steps, name, [actor, lift] {
        tGirl* girl = Actor(actor);
        if (!girl) return tVector2<float>(-1000, -1000);
        // People stand on their feet; things of a room hang from their picture's top left.
        static std::set<std::string> const kPeople{"hero", "keeper", "nell", "tobin", "raven"};
        if (kPeople.count(actor)) return girl->GetPosition() - tVector2<float>(0, lift);
        tVector2<float> size = girl->GetImageSize();
        return girl->GetPosition() + tVector2<float>(size.x / 2, std::min(size.y / 2, std::max(lift, 20.f)));
    });
}

// Clicks an actor once the hero has walked to where the camera shows it.
void ClickActor(Steps& steps, std::string const& name, char const* actor, float lift) {
    if (std::string(actor) != "hero") BringIntoView(steps, name, actor);
    ClickTarget(steps, name, actor, lift);
}

void StartNewGame(Steps& s) {
    Do(s, "no movie yet", [] { gMovies.clear(); });
    Click(s, "new game", 170, 182);
    Until(s, "the lane loads", [] { return InScene("lane") && Actor("hero"); });
    Until(s, "the intro plays", [] { return MovieStarted("movies/intro.swf"); });
    Until(s, "the intro has ended", [] { return !g_FlashMinder.IsActive(); }, 30000);
    MovesWithoutInput(s, "the lane's scenery");
}

// Escape opens the pause screen and stays there; a second Escape resumes, and so does Resume.
void PauseAndResume(Steps& s) {
    PressEscape(s, "press Escape", 100);
    Until(s, "the pause screen opens", [] { return TopModalName() == "scripts/pause.lua"; });
    s.push_back(Replay::Do("still paused a moment later", [] {
        Check(TopModalName() == "scripts/pause.lua", "the key that opened the pause closed it");
    }, 400));
    PressEscape(s, "press Escape again", 100);
    Until(s, "Escape resumes the game", [] { return TopModalName() == "gametop"; }, 3000);
    PressEscape(s, "pause once more", 300);
    Until(s, "the pause screen opens again", [] { return TopModalName() == "scripts/pause.lua"; });
    Click(s, "resume the game", 400, 258);
    Until(s, "the game goes on", [] { return TopModalName() == "gametop"; });
}

// Whether the actor shows the scene string of that label as its speech just now.
bool Says(char const* actor, char const* label) {
    tGirl* girl = Actor(actor);
    std::shared_ptr<TTextSprite> const& text = girl ? girl->GetTextSprite() : nullptr;
    if (!text || !text->GetTextGraphic()) return false;
    str const line = MainScene()->grabstring(str(label));
    return !line.empty() && text->GetTextGraphic()->GetText().find(line.c_str()) != str::npos;
}

bool HUDShows(char const* child) {
    TWindow* window = g_pGame ? g_pGame->GetChildWindow(str(child), -1) : nullptr;
    return window && (window->GetFlags() & kWindowEnabledFlag) != 0;
}

bool InBag(char const* key) { return gGamestate.GetInventory(BAG_INV)->CheckInventory(key); }

// The HUD's buttons and the first icon of the bag (gamescreen.lua).
constexpr int kReturnX = 50, kReturnY = 555, kByeX = 750, kByeY = 555, kFirstIconX = 172, kFirstIconY = 552;

// The seconds of play spent on finds the story does not need.
int gDetourFrom = 0, gDetour = 0;

// The bag's strip: five icons from x 140, one every 64 pixels, scrolled by the arrows.
constexpr int kStripX = 140, kIconStep = 64, kVisibleIcons = 5;

tInventory* Bag() { return gGamestate.GetInventory(BAG_INV); }

// Shows the item's icon in the strip (as its arrows would) and takes it out of the bag.
void TakeFromTheBag(Steps& s, std::string const& what, char const* key) {
    std::string item = key;
    Do(s, "bring the " + what + " into view", [item] { Bag()->PositionInventoryForVisibility(item.c_str()); });
    Until(s, "the " + what + " shows in the strip", [item] {
        float at = float(Bag()->GetInventoryIndex(str(item.c_str()))) - Bag()->GetCurrentScroll().x;
        return at > -0.01f && at < kVisibleIcons - 0.99f && std::fabs(at - std::round(at)) < 0.01f;
    }, 5000);
    auto where = [item](TSystemEvent& e) {
        float at = float(Bag()->GetInventoryIndex(str(item.c_str()))) - Bag()->GetCurrentScroll().x;
        e.x = int32_t(std::lround(kStripX + at * kIconStep + kIconStep / 2));
        e.y = kFirstIconY;
        e.button = TSystemEvent::kButtonLeft;
        return true;
    };
    s.push_back(At("take the " + what + " (point)", TSystemEvent::kMouseMoved, where, 120));
    s.push_back(At("take the " + what, TSystemEvent::kMouseDown, where, 60));
    s.push_back(At("take the " + what + " (release)", TSystemEvent::kMouseUp, where, 60));
    Until(s, "the " + what + " is in use", [item] { return gGamestate.GetInvUsage() == item.c_str(); }, 5000);
}

// Walks to where the actor shows, takes the item and holds it out to the actor (a walk with an
// item in hand would put it back in the bag).
void UseOn(Steps& s, std::string const& what, char const* key, char const* actor, float lift) {
    BringIntoView(s, "go to the " + std::string(actor), actor);
    TakeFromTheBag(s, what, key);
    ClickTarget(s, "use the " + what + " on the " + actor, actor, lift);
}

void UntilFree(Steps& s, std::string const& name, unsigned timeoutMs = 60000) { Until(s, name, HeroFree, timeoutMs); }

// Clicks an actor and waits until the hero says the line (or the actor does).
void ClickAndHear(Steps& s, std::string const& name, char const* actor, float lift, char const* who, char const* label) {
    ClickActor(s, name, actor, lift);
    std::string w = who, l = label;
    Until(s, name + ": \"" + l + "\"", [w, l] { return Says(w.c_str(), l.c_str()); }, 30000);
    UntilFree(s, name + " (done)");
}

void EnterRoom(Steps& s, char const* room) {
    std::string r = room;
    Until(s, "the " + r + " loads", [r] { return InScene(r.c_str()) && Actor("hero"); }, 30000);
    Until(s, "the " + r + " has faded in", [] { return MainScene()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the " + r + " shows over the HUD bar", [r](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 500, {0, 0, 0}, 12) < 40000, "the " + r + " is dark");
        Check(CountNear(p, pitch, 0, 510, 800, 600, kHudBar, 4) > 30000, "no HUD bar in the " + r);
    });
}

void GoThrough(Steps& s, char const* exit, char const* room, float lift = 60) {
    UntilFree(s, std::string("free to leave for the ") + room);
    ClickActor(s, std::string("go to the ") + room, exit, lift);
    EnterRoom(s, room);
}

// Where the open choice list shows the line whose link is the label, found in the list's box.
bool FindChoiceLine(std::string const& label, TPoint* at) {
    TTextGraphic* choice = MainScene()->GetChoiceText();
    if (!choice) return false;
    tTextSpec const& box = MainScene()->GetSaySpec();  // the list's box, as the scene lays it out
    for (int y = 0; y < box.Height(); y += 2)
        for (int x = 0; x < box.Width(); x += 6)
            if (choice->Pick(TPoint(x, y), box.m_linePadding) == label.c_str()) {
                *at = TPoint(box.m_box[0] + x, box.m_box[1] + y);
                return true;
            }
    return false;
}

bool ChoiceOpen() {
    return MainScene()->IsConversationMode() && MainScene()->GetChoiceText() && !MainScene()->IsChoiceDone();
}

// In a conversation: clicks the choice line whose link is the label, found in the list's box.
void ChooseLine(Steps& s, char const* label) {
    std::string l = label;
    Until(s, "the choice offers \"" + l + "\"", ChoiceOpen, 60000);
    static TPoint last;  // the release comes where the press was, after the list went away
    auto where = [l](TSystemEvent& e) {
        TTextGraphic* choice = MainScene()->GetChoiceText();
        e.button = TSystemEvent::kButtonLeft;
        if (!choice && e.kind == TSystemEvent::kMouseUp) {
            e.x = last.x;
            e.y = last.y;
            return true;
        }
        if (!FindChoiceLine(l, &last)) return false;
        e.x = last.x;
        e.y = last.y;
        return true;
    };
    s.push_back(At("choose " + l + " (point)", TSystemEvent::kMouseMoved, where, 150));
    s.push_back(At("choose " + l, TSystemEvent::kMouseDown, where, 60));
    s.push_back(At("choose " + l + " (release)", TSystemEvent::kMouseUp, where, 60));
}

// While the choice list is open, its panel leaves the heads of both speakers in view: each
// figure's head reaches this far above its feet.
void PanelLeavesTheHeadsInView(Steps& s, char const* actor) {
    static std::map<std::string, float> const kHeadAbove = {{"hero", 140}, {"keeper", 150}, {"nell", 136}, {"tobin", 108}};
    Until(s, std::string("the ") + actor + " offers a choice", ChoiceOpen, 60000);
    Do(s, std::string("the panel leaves the hero's and the ") + actor + "'s heads in view", [actor] {
        int panelBottom = MainScene()->GetSaySpec().m_box[3] + 4;  // the panel's edge round the lines
        float camera = MainScene()->GetCameraPosition().y;
        for (char const* who : {"hero", actor}) {
            float head = Actor(who)->GetPosition().y - kHeadAbove.at(who) - camera;
            Check(head > panelBottom, std::string("the panel covers the head of the ") + who);
        }
    });
}

void Talk(Steps& s, char const* actor, float lift, std::vector<char const*> const& lines) {
    ClickActor(s, std::string("talk to the ") + actor, actor, lift);
    PanelLeavesTheHeadsInView(s, actor);
    for (char const* line : lines) ChooseLine(s, line);
    ChooseLine(s, "choice_bye");
    UntilFree(s, std::string("the talk with the ") + actor + " is over", 90000);
}

// The choice list that offers the line `shown` offers none of `gone`: questions asked once stay
// asked, from one conversation to the next and after a Continue.
void OfferedWithout(Steps& s, char const* shown, std::vector<char const*> gone) {
    std::string what = std::string("the choice offers ") + shown;
    Until(s, what, [shown] {
        TPoint at;
        return ChoiceOpen() && FindChoiceLine(shown, &at);
    }, 60000);
    Do(s, what + " and not the lines asked before", [gone] {
        TPoint at;
        for (char const* line : gone) Check(!FindChoiceLine(line, &at), std::string(line) + " is offered again");
    });
}

void CloseUpOpens(Steps& s, char const* name) {
    std::string n = name;
    Until(s, "the " + n + " close-up opens", [n] { return CloseUp() && CloseUp()->GetName() == n.c_str(); }, 30000);
}

void ClickAway(Steps& s, std::string const& what) {
    Click(s, "close the " + what, 400, 300);
    Until(s, "the " + what + " closes", [] { return !CloseUp(); }, 10000);
}

bool Diarised(char const* entry) {
    str list = gGamestate.GetString("diary");
    return list.find(entry) != str::npos;
}

void TheLane(Steps& s) {
    EnterRoom(s, "lane");
    Until(s, "the hero says where she is", [] { return Says("hero", "hero_lane_intro"); }, 20000);
    UntilFree(s, "the arrival is told");
    CheckFrame(s, "the lane's planes", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 60, {70, 60, 120}, 40) > 10000, "no dusk sky");
        Check(CountNear(p, pitch, 0, 510, 800, 600, kHudBar, 4) > 40000, "no HUD bar");
    });
    // lane.lua places its far planes this far left of where their rates put them: their
    // pictures reach past the screen on both sides.
    constexpr float kPlaneLead = 24;
    Do(s, "the planes stand where the camera puts them", [] {
        Check(std::fabs(Actor("sky")->GetPosition().x + kPlaneLead - MainScene()->GetCameraPosition().x) < 2, "the sky moves");
    });
    ClickAndHear(s, "knock at the door", "frontdoor", 60, "hero", "hero_frontdoor_knock");
    ClickAndHear(s, "look under the frog", "frog", 20, "hero", "hero_frog_look");
    Do(s, "the planes scrolled apart", [] {
        float camera = MainScene()->GetCameraPosition().x;
        Check(camera > 100, "the camera did not follow the hero along the lane");
        // A plane stands where the camera of the step its coroutine last ran puts it, a step
        // behind while the camera scrolls (some 3 px a step): the camera each plane follows is
        // weighed, which a wrong rate puts dozens of pixels off.
        auto followed = [](char const* plane, float share) { return (Actor(plane)->GetPosition().x + kPlaneLead) / share; };
        Check(std::fabs(followed("hills", 0.9f) - camera) < 8 && std::fabs(followed("village", 0.8f) - camera) < 8,
              "the hills and the village do not scroll at their own rates");
    });
    ClickActor(s, "open the letterbox", "letterbox", 40);
    CloseUpOpens(s, "letter");
    Until(s, "the note has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    ClickAway(s, "note");
    Until(s, "the hero tells what the note says", [] { return Says("hero", "hero_note_read"); }, 20000);
    UntilFree(s, "the note is read");
    Do(s, "the note is in the bag and the diary", [] { Check(InBag("note") && Diarised("diary_note"), "no note or no entry"); });
    ClickAndHear(s, "lift the hare", "hare", 20, "hero", "hero_hare_key");
    Do(s, "the key and its award", [] { Check(InBag("key") && gGamestate.HasAward("award_key"), "no key or award"); });
    // the lane has scrolled: the notice's strip stays at the top of the screen, under its text
    Until(s, "the award's notice shows", [] { return Actor("award_notice") != nullptr; }, 5000);
    CheckFrame(s, "the award's notice is on its strip", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 230, 16, 570, 72, {60, 35, 70}, 24) > 8000, "no strip behind the award notice");
    });
    UseOn(s, "key", "key", "frontdoor", 60);
    EnterRoom(s, "hall");
}

// The HUD's goodbye button ends a conversation while its choice list is open: the keeper says
// goodbye and the hero is free again, nothing asked.
void EndTheTalkWithTheHUD(Steps& s) {
    ClickActor(s, "talk to the keeper", "keeper", 70);
    Until(s, "the keeper offers a choice", [] { return MainScene()->IsConversationMode() && !MainScene()->IsChoiceDone(); }, 30000);
    Until(s, "the goodbye button shows", [] { return HUDShows("bye"); }, 2000);
    CheckFrame(s, "the choice list is on its panel", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 180, 24, 620, 132, {44, 26, 52}, 30) > 20000, "no dark panel behind the choices");
        Check(CountNear(p, pitch, 180, 24, 620, 132, {255, 250, 240}, 40) > 150, "no light choice lines on the panel");
    });
    Click(s, "press the goodbye button", kByeX, kByeY);
    Until(s, "the keeper says goodbye", [] { return Says("keeper", "keeper_bye"); }, 20000);
    UntilFree(s, "the talk is over");
    Do(s, "nothing was asked", [] { Check(gGamestate.Get("specs_wanted") == 0, "the goodbye picked a line"); });
}

void TheHallFirst(Steps& s) {
    EndTheTalkWithTheHUD(s);
    Talk(s, "keeper", 70, {"choice_ask_gran", "choice_ask_specs"});
    Do(s, "the keeper's want is known", [] { Check(gGamestate.Get("specs_wanted") == 1 && Diarised("diary_specs"), "specs_wanted"); });
    ClickAndHear(s, "take the twine", "parcel", 20, "hero", "hero_parcel_twine");
    TakeFromTheBag(s, "note", "note");
    ClickTarget(s, "hold the note out to the hero herself", "hero", 60);
    Until(s, "she says what the note is no use for", [] { return Says("hero", "hero_nouse_note") && InBag("note"); }, 10000);
    UseOn(s, "note", "note", "keeper", 70);
    Until(s, "the keeper answers for the note", [] { return Says("keeper", "keeper_note"); }, 20000);
    UntilFree(s, "the note is back in the bag");
    GoThrough(s, "kitchendoor", "kitchen", 100);
}

void TheKitchen(Steps& s) {
    Talk(s, "nell", 70, {"choice_ask_pie", "choice_ask_nellraven"});
    Do(s, "the jar", [] { Check(InBag("jar"), "no jar"); });
    ClickAndHear(s, "try to take the broom", "broom", 60, "nell", "nell_broom_no");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "door", "garden", 100);
}

void TheGardenFirst(Steps& s) {
    ClickAndHear(s, "try the gate", "gate", 60, "hero", "hero_gatelocked");
    ClickAndHear(s, "look at the hive", "hive", 40, "hero", "hero_hive_look");
    UseOn(s, "jar", "jar", "hive", 40);
    Until(s, "the bees are too cross", [] { return Says("hero", "hero_hive_jar_bees"); }, 20000);
    UntilFree(s, "after the bees");
    GoThrough(s, "pondpath", "pond", 40);
}

void ThePondFirst(Steps& s) {
    Talk(s, "tobin", 60, {"choice_ask_fish"});
    Do(s, "Tobin fishes from the jetty, the hero talked to him there", [] {
        for (char const* who : {"tobin", "hero"}) {
            tVector2<float> p = Actor(who)->GetPosition();  // on the jetty's planks (256..384, 384..446)
            Check(p.x > 256 && p.x < 384 && p.y > 384 && p.y < 446, std::string("the ") + who + " is not on the jetty");
        }
    });
    ClickAndHear(s, "pull up reeds", "reeds", 40, "hero", "hero_reeds_take");
    // the two items combined in the bag: the reeds held, the twine clicked
    TakeFromTheBag(s, "reeds", "reeds");
    Until(s, "the reeds' label went when the pointer went to the bag", [] { return !MainScene()->GetFloatText(); }, 2000);
    Do(s, "click the twine in the bag", [] {});
    auto twine = [](TSystemEvent& e) {
        float at = float(Bag()->GetInventoryIndex(str("twine"))) - Bag()->GetCurrentScroll().x;
        e.x = int32_t(std::lround(kStripX + at * kIconStep + kIconStep / 2));
        e.y = kFirstIconY;
        e.button = TSystemEvent::kButtonLeft;
        return at >= 0 && at < kVisibleIcons;
    };
    s.push_back(At("point at the twine", TSystemEvent::kMouseMoved, twine, 120));
    s.push_back(At("click the twine", TSystemEvent::kMouseDown, twine, 60));
    s.push_back(At("click the twine (release)", TSystemEvent::kMouseUp, twine, 60));
    Until(s, "the torch is made", [] { return InBag("torch") && !InBag("reeds") && !InBag("twine"); }, 10000);
    Until(s, "the hero says so", [] { return Says("hero", "hero_madetorch"); }, 10000);
    GoThrough(s, "gardenpath", "garden", 40);
    GoThrough(s, "backdoor", "hall", 100);
    GoThrough(s, "kitchendoor", "kitchen", 100);
}

void TheTorchAndTheHoney(Steps& s) {
    UseOn(s, "torch", "torch", "hearth", 60);
    Until(s, "the torch is lit", [] { return InBag("smoketorch"); }, 20000);
    UntilFree(s, "the torch lit");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "door", "garden", 100);
    UseOn(s, "smoking torch", "smoketorch", "hive", 40);
    Until(s, "the bees are calm", [] { return gGamestate.Get("bees_calm") == 1; }, 20000);
    UntilFree(s, "the bees calmed");
    UseOn(s, "jar", "jar", "hive", 40);
    Until(s, "the honey", [] { return InBag("honey"); }, 20000);
    UntilFree(s, "the honey taken");
}

void ResumeInTheGarden(Steps& s) {
    Until(s, "the main menu opens for the returning player", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    Click(s, "continue the saved game", 170, 234);
    EnterRoom(s, "garden");
    Do(s, "the garden comes back as it was left", [] {
        Check(InBag("honey") && gGamestate.Get("bees_calm") == 1, "the honey or the calm bees are lost");
        Check(!Says("hero", "hero_garden"), "the first-visit line is said again");
    });
}

// What the diary's actor of that name has written.
std::string Written(char const* name) {
    tGirl* page = CloseUp() ? CloseUp()->GetActorByName(name) : nullptr;
    std::shared_ptr<TTextSprite> const& text = page ? page->GetTextSprite() : nullptr;
    return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText().c_str()) : std::string();
}

std::string EntryText(std::string const& label) { return CloseUp()->grabstring(str(label.c_str())).c_str(); }

// The diary opens on its latest pages, written between the rules; "earlier" at the foot of the
// left page turns back to the first pages, where its first entry is; a click elsewhere closes it.
void TheDiary(Steps& s) {
    Until(s, "the diary button shows", [] { return HUDShows("DiaryButton"); }, 5000);
    Click(s, "open the diary", 590, 555);
    CloseUpOpens(s, "diary");
    Until(s, "no way back while the diary is open", [] { return !HUDShows("return"); }, 3000);
    Until(s, "the diary is written", [] { return !Written("left_page").empty(); }, 3000);
    Do(s, "the diary shows what happened last, and there is more before", [] {
        std::string list = gGamestate.GetString("diary").c_str();
        std::string text = EntryText(list.substr(list.rfind(',') + 1));
        Check(!text.empty() && (Written("left_page") + Written("right_page")).find(text) != std::string::npos,
              "the latest entry is not on the pages shown: " + text);
        Check(!Written("earlier").empty() && Written("later").empty(), "no way back to the earlier pages");
        Check(gGamestate.Get("flash_diary") == 0, "the diary button still pulses");
    });
    Until(s, "the diary has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the diary's pages", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 90, 60, 710, 470, {250, 240, 215}, 12) > 100000, "no pages");
        Check(CountNear(p, pitch, 100, 70, 390, 440, {56, 36, 77}, 50) > 300, "nothing written on the left page");
        int onRules = 0;  // the rules run every 24 rows from row 96, under the lines of text
        for (int y = 96; y < 464; y += 24) onRules += CountNear(p, pitch, 100, y, 700, y + 1, {56, 36, 77}, 50);
        Check(onRules < 10, "the rules run through the text: " + std::to_string(onRules) + " pixels of ink on them");
    });
    for (int i = 0; i < 4; ++i) {
        auto earlier = [](TSystemEvent& e) {
            e.x = 180;
            e.y = 452;
            e.button = TSystemEvent::kButtonLeft;
            if (Written("earlier").empty()) e.kind = TSystemEvent::kMouseMoved;  // the first pages show
            return true;
        };
        s.push_back(At("turn back a page (point)", TSystemEvent::kMouseMoved, earlier, 120));
        s.push_back(At("turn back a page", TSystemEvent::kMouseDown, earlier, 60));
        s.push_back(At("turn back a page (release)", TSystemEvent::kMouseUp, earlier, 60));
        Until(s, "the page is turned", [] { return CloseUp() && !Written("left_page").empty(); }, 3000);
    }
    Do(s, "the first pages show the diary's first entry", [] {
        std::string list = gGamestate.GetString("diary").c_str();
        std::string const first = EntryText(list.substr(0, list.find(','))), left = Written("left_page");
        Check(left.find(EntryText("diary_title")) != std::string::npos && left.find(first) != std::string::npos,
              "the first pages do not begin the diary: " + left.substr(0, 80));
        Check(Written("earlier").empty() && !Written("later").empty(), "the first pages offer no way on");
    });
    ClickAway(s, "diary");
    Until(s, "the return arrow is back after the diary", [] { return HUDShows("return"); }, 3000);
}

void TheHoneyToNell(Steps& s) {
    GoThrough(s, "backdoor", "hall", 100);
    GoThrough(s, "kitchendoor", "kitchen", 100);
    UseOn(s, "honey", "honey", "nell", 70);
    // Input comes between the game's steps: the step in which Nell gets the honey takes the hero
    // into Nell's scene too, so no click finds the hero free before the baking.
    Until(s, "Nell bakes", [] {
        bool const given = gGamestate.Get("honey_given") == 1;
        if (given) Check(!HeroFree(), "the hero is free with the honey given, before Nell's scene");
        return given;
    }, 20000);
    UntilFree(s, "the pie is baked", 90000);
    ClickAndHear(s, "take the broom", "broom", 60, "hero", "hero_broom_take");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "door", "garden", 100);
    GoThrough(s, "pondpath", "pond", 40);
}

// The fishing game's fish in a frame: how many pixels show their colours over the water (brown
// or gold) and where they are on average across.
struct FishSeen {
    int pixels = 0;
    double meanX = 0;
};

FishSeen FishInFrame(std::vector<TColor32> const& frame) {
    FishSeen seen;
    for (int y = 60; y < 505; ++y)
        for (int x = 0; x < 800; ++x) {
            TColor32 c = frame[size_t(y) * 800 + x];
            if (Near(c, {200, 160, 120}, 30) || Near(c, {250, 190, 40}, 30)) {
                ++seen.pixels;
                seen.meanX += x;
            }
        }
    if (seen.pixels) seen.meanX /= seen.pixels;
    return seen;
}

bool AFishCrossesTheMiddle() {
    tScene* game = CloseUp();
    for (tGirl* fish : game ? game->GetActors() : std::vector<tGirl*>()) {
        if (!fish || std::string(fish->GetNameC()).rfind("fish", 0) != 0) continue;
        float left = fish->GetScaleX() < 0 ? fish->GetPosition().x - 70 : fish->GetPosition().x;
        if (left > 100 && left < 600) return true;
    }
    return false;
}

// The fish are drawn where the player sees them, over the water and moving: their colours
// show in a frame and have moved in the next one drawn a little later.
void TheFishAreSeenSwimming(Steps& s) {
    static std::vector<TColor32> before, after;
    Until(s, "a fish crosses the middle of the pond", AFishCrossesTheMiddle, 10000);
    UnpromptedFrame(s, "a frame of the fish", &before);
    s.push_back(Replay::Do("the fish swim on", [] {}, 150));
    UnpromptedFrame(s, "a later frame of the fish", &after);
    Do(s, "the fish are seen swimming", [] {
        FishSeen const first = FishInFrame(before), second = FishInFrame(after);
        Check(first.pixels > 500 && second.pixels > 500,
              "no fish drawn over the water: " + std::to_string(first.pixels) + " and " + std::to_string(second.pixels) + " pixels");
        Check(std::abs(first.meanX - second.meanX) > 1, "the fish drawn did not move");
    });
}

// Once the glint shows (after the third catch), one frame is read back: it is drawn among the
// lilies where it is clicked, bright over the dark water.
struct GlintFrame {
    std::shared_ptr<TTexture> texture;
    bool seen = false;
};
GlintFrame gGlint;

void LookForTheGlint(Steps& s) {
    Do(s, "look for the glint (capture)", [] {
        tScene* game = CloseUp();
        if (gGlint.texture || !game || !game->GetActorByName("glint")) return;
        gGlint.texture = TTexture::Create(800, 600, true);
        TRenderer::GetInstance()->SetCaptureTexture(gGlint.texture);
    });
    Until(s, "look for the glint (frame drawn)", [] { return TRenderer::GetInstance()->GetCaptureTexture() == nullptr; }, 5000);
    Do(s, "look for the glint", [] {
        if (!gGlint.texture || gGlint.seen) return;
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!gGlint.texture->Lock(&pixels, &pitch)) return Check(false, "the captured frame cannot be read");
        int bright = 0;
        for (int y = 400; y < 440; ++y)
            for (int x = 580; x < 620; ++x)
                if (pixels[size_t(y) * pitch + x].Red() > 95) ++bright;
        gGlint.texture->Unlock();
        Check(bright > 150, "the glint is not drawn among the lilies: " + std::to_string(bright) + " bright pixels");
        gGlint.seen = true;
    });
}

void TheKiteAndTheFish(Steps& s) {
    UseOn(s, "broom", "broom", "kite", 50);
    Until(s, "the kite comes down", [] { return InBag("kite"); }, 20000);
    UntilFree(s, "the kite is down");
    UseOn(s, "kite", "kite", "tobin", 60);
    Until(s, "Tobin gives his rod", [] { return InBag("rod"); }, 60000);
    UntilFree(s, "the rod", 60000);
    UseOn(s, "rod", "rod", "water", 20);
    CloseUpOpens(s, "fishing");
    Until(s, "the fishing game has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the fishing game's pond and its score", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 60, 800, 500, {45, 95, 135}, 40) > 100000, "no water");
        Check(CountNear(p, pitch, 20, 8, 780, 48, {255, 250, 240}, 40) > 100, "no score line");
    });
    TheFishAreSeenSwimming(s);
    // Catch the fish as they come: a click on each fish near the middle, then on the glint once
    // it was seen.
    for (int i = 0; i < 40; ++i) {
        LookForTheGlint(s);
        auto where = [](TSystemEvent& e) {
            tScene* game = CloseUp();
            e.button = TSystemEvent::kButtonLeft;
            if (!game) return false;
            tGirl* glint = game->GetActorByName("glint");
            if (glint && gGlint.seen) {
                e.x = int32_t(glint->GetPosition().x);
                e.y = int32_t(glint->GetPosition().y);
                return true;
            }
            for (tGirl* fish : game->GetActors()) {
                if (!fish || std::string(fish->GetNameC()).rfind("fish", 0) != 0) continue;
                tVector2<float> at = fish->GetPosition();
                float left = fish->GetScaleX() < 0 ? at.x - 70 : at.x;
                if (left > 60 && left < 660) {
                    e.x = int32_t(left + 35);
                    e.y = int32_t(at.y + 15);
                    return true;
                }
            }
            e.x = 400;
            e.y = 300;
            return true;
        };
        s.push_back(At("catch (point)", TSystemEvent::kMouseMoved, where, 300));
        s.push_back(At("catch", TSystemEvent::kMouseDown, where, 20));
        s.push_back(At("catch (release)", TSystemEvent::kMouseUp, where, 20));
        s.push_back(At("wait for the next fish", TSystemEvent::kMouseMoved, where, 400));
    }
    Until(s, "the fishing game ends", [] { return !CloseUp(); }, 60000);
    Do(s, "the glint was seen", [] {
        Check(gGlint.seen, "the glint never showed");
        gGlint = {};
    });
    Until(s, "the thimble comes up", [] { return InBag("thimble"); }, 20000);
    Do(s, "the catch counts", [] { Check(gGamestate.Get("fish_best") >= 3 && gGamestate.HasAward("award_fish"), "no catch or award"); });
    UntilFree(s, "the fishing is over");
    GoThrough(s, "gardenpath", "garden", 40);
}

void TheRavenAndTheLetter(Steps& s) {
    UseOn(s, "thimble", "thimble", "raven", 20);
    Until(s, "the raven lets the spectacles fall", [] { return InBag("specs"); }, 60000);
    UntilFree(s, "the swap is over");
    ClickActor(s, "look at the workshop door", "sheddoor", 60);
    CloseUpOpens(s, "lock");
    Click(s, "try the handle", 400, 395);
    Until(s, "the lock says no", [] { return gGamestate.Get("lock_open") == 0; }, 3000);
    Click(s, "back to the garden", 60, 300);
    Until(s, "the lock closes", [] { return !CloseUp(); }, 10000);
    UntilFree(s, "back in the garden");
    GoThrough(s, "backdoor", "hall", 100);
    UseOn(s, "spectacles", "specs", "keeper", 70);
    CloseUpOpens(s, "letter");
    Until(s, "the letter has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    ClickAway(s, "letter");
    Until(s, "the twist", [] { return Says("hero", "hero_letter_twist"); }, 30000);
    UntilFree(s, "the letter is read", 90000);
    ClickActor(s, "talk to the keeper again", "keeper", 70);
    OfferedWithout(s, "choice_ask_workshop", {"choice_ask_gran"});
    ChooseLine(s, "choice_ask_workshop");
    OfferedWithout(s, "choice_ask_wedding", {"choice_ask_workshop"});
    ChooseLine(s, "choice_ask_wedding");
    ChooseLine(s, "choice_bye");
    UntilFree(s, "the talk with the keeper is over", 90000);
    ClickAndHear(s, "look at the wedding picture", "painting", 20, "hero", "hero_painting_look");
    GoThrough(s, "door", "garden", 100);
}

void TheWorkshopAndTheEnd(Steps& s) {
    ClickActor(s, "go to the workshop door", "sheddoor", 60);
    CloseUpOpens(s, "lock");
    // six, two, nine: the first dial up six times, the second twice, the third down once
    Until(s, "the lock has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the lock's plate and dials", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 180, 60, 620, 480, {232, 186, 60}, 40) > 20000, "no brass plate");
        Check(CountNear(p, pitch, 230, 190, 330, 300, {51, 31, 26}, 40) > 100, "no digit on the first dial");
    });
    for (int i = 0; i < 6; ++i) Click(s, "turn the first dial up", 280, 170);
    for (int i = 0; i < 2; ++i) Click(s, "turn the second dial up", 400, 170);
    Click(s, "turn the third dial down", 520, 330);
    Click(s, "try the handle", 400, 395);
    Until(s, "the lock opens", [] { return gGamestate.Get("lock_open") == 1; }, 5000);
    Until(s, "the lock close-up closes", [] { return !CloseUp(); }, 10000);
    UntilFree(s, "the door is open");
    GoThrough(s, "sheddoor", "workshop", 60);
    ClickAndHear(s, "the plans", "plans", 20, "hero", "hero_plans_look");
    ClickActor(s, "open the clock", "clock", 60);
    Until(s, "the gate key", [] { return InBag("gatekey"); }, 30000);
    UntilFree(s, "the key is found");
    ClickAndHear(s, "take the lantern", "lantern", 30, "hero", "hero_lantern_take");
    GoThrough(s, "gardendoor", "garden", 100);
    GoThrough(s, "backdoor", "hall", 100);
    GoThrough(s, "kitchendoor", "kitchen", 100);
    UseOn(s, "lantern", "lantern", "hearth", 60);
    Until(s, "the lantern is lit", [] { return InBag("lantern_lit"); }, 20000);
    // The finds the story does not need, on the way: Nell's broom back, the well's coin. Their
    // time is not counted in the story's ten minutes.
    Do(s, "the detour begins", [] { gDetourFrom = gGamestate.Get("play_seconds"); });
    UseOn(s, "broom", "broom", "nell", 70);
    Until(s, "Nell has her broom back", [] { return gGamestate.HasAward("award_tidy"); }, 20000);
    UntilFree(s, "the broom is back");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "frontdoor", "lane", 100);
    UseOn(s, "rod", "rod", "well", 60);
    Until(s, "the coin from the well", [] { return InBag("coin") && gGamestate.HasAward("award_well"); }, 30000);
    UntilFree(s, "the coin is found");
    GoThrough(s, "frontdoor", "hall", 60);
    Do(s, "the detour ends", [] { gDetour = gGamestate.Get("play_seconds") - gDetourFrom; });
    GoThrough(s, "door", "garden", 100);
    UseOn(s, "gate key", "gatekey", "gate", 60);
    Until(s, "the gate opens", [] { return gGamestate.Get("gate_open") == 1; }, 20000);
    Until(s, "the ending shows its popup", [] { return TopModalName() == "scripts/popup.lua"; }, 90000);
    Do(s, "the popup shows the score the hiscores keep", [] {
        std::string const body = TextOf("body");
        size_t const at = body.find("score: ");
        int const shown = at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 7);
        int stored = -2, rank = 0;
        char name[64] = "", data[64] = "";
        bool anonymous = false;
        TQmHiscores* hiscores = TSettings::GetInstance()->GetHiscores();
        if (hiscores) hiscores->GetScore(true, 0, &rank, name, sizeof name, &anonymous, &stored, data, sizeof data);
        Check(shown == stored, "the popup reads \"" + body + "\", the hiscores keep " + std::to_string(stored));
    });
    Do(s, "the outro played", [] { Check(MovieStarted("movies/outro.swf"), "no outro"); });
    Do(s, "the whole story took ten minutes of play", [] {
        int story = gGamestate.Get("play_seconds") - gDetour;
        Check(story >= 600, "only " + std::to_string(story) + " s of play");
        for (char const* award : {"award_key", "award_honey", "award_kite", "award_fish", "award_raven", "award_specs",
                                  "award_lock", "award_end", "award_angler", "award_well", "award_tidy", "award_nohints"})
            Check(gGamestate.HasAward(award), std::string("no ") + award);
    });
    Click(s, "close the popup", 400, 448);
    Until(s, "the hiscore screen opens", [] { return TopModalName() == "scripts/hiscores.lua"; });
    // The catch grows on a loaded machine (the fish swim fewer steps between the clicks), so the
    // score is weighed against this game's own catch, finds and time: a point for every ten
    // seconds, those played between the score and the hiscores (a few) aside.
    Do(s, "the score counts the finds, less the time", [] {
        std::string score = TextOf("score1");
        int const counted = 1500 + 150 * gGamestate.Get("finds") + 20 * gGamestate.Get("fish_best") -
                            100 * gGamestate.Get("hints") - gGamestate.Get("play_seconds") / 10;
        int const shown = std::atoi(score.c_str());
        Check(TextOf("name1") == "Ava" && gGamestate.Get("finds") == 3 && shown >= counted && shown <= counted + 2,
              "the row reads " + TextOf("name1") + " " + score + ", the game counts " + std::to_string(counted) + " for " +
                  std::to_string(gGamestate.Get("finds")) + " finds");
    });
    Click(s, "leave the hiscores", 550, 458);
    Until(s, "the credits roll", [] { return TopModalName() == "scripts/credits.lua"; });
    Click(s, "leave the credits", 700, 558);
    Until(s, "back at the main menu", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    Mark(s, "the menu after the ending");
}

// The whole adventure in two runs, the shortest way at the default walk speed: the first creates
// the player and plays from the lane through the hall, the kitchen, the garden and the pond to
// the honey, and closes the window in the garden; the second resumes there and plays on
// through the kite, the fishing game, the raven, the letter and the lock, reads the diary, and
// goes on to the workshop and the gate. The first runs on the loose files, the second on the
// archive. The game runs on a clock six times as fast as the wall's, so its ten minutes and
// more fit the test.
TEST_F(Playthrough, TheWholeStoryFromTheLaneToTheGate) {
    gFastClock = true;
    ASSERT_TRUE(fs::exists(kPackedTree + "/assets/tinderloft.qmp"));
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        CreatePlayerAndStart(s);
        StartNewGame(s);
        TheLane(s);
        TheHallFirst(s);
        TheKitchen(s);
        PauseAndResume(s);
        TheGardenFirst(s);
        ThePondFirst(s);
        TheTorchAndTheHoney(s);
        CloseAndConfirm(s);
    }, 140), "OK");
    ASSERT_EQ(Run(kPackedTree, [](Steps& s) {
        ResumeInTheGarden(s);
        TheHoneyToNell(s);
        TheKiteAndTheFish(s);
        TheRavenAndTheLetter(s);
        TheDiary(s);
        TheWorkshopAndTheEnd(s);
        QuitFromTheMenu(s);
    }, 150), "OK");
}

}  // namespace
}  // namespace playthrough
