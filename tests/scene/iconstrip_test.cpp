// The inventory strip and its icons: icons made from the description, filled from the bag each
// step, the slide as the bag scrolls, clicks running the icon's command, hover enlarging the
// picture and showing the caption box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "binding/zrluaerror.h"
#include "graphics/assetmanager.h"
#include "graphics/sprite.h"
#include "lua/luaobject.h"
#include "scene/game.h"
#include "scene/icon.h"
#include "scene/iconstrip.h"
#include "text/textsprite.h"
#include "windows/windowstyle.h"
#include "world/inventory.h"
#include "world/tgamestate.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

std::vector<std::string> gErrors;
void RecordError(str const&, str const& body, str const& title) {
    gErrors.push_back(std::string(title.c_str()) + " " + body.c_str());
}

class IconStripTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        gGamestate.clear();
        gErrors.clear();
        SetLuaErrorDisplay(&RecordError);
        color_in = TColor(0, 1, 0, 1);
        color_edge = TColor(1, 0, 0, 1);
        for (char const* key : {"a", "b", "c", "d", "e"})
            files.Add(std::string("inv/") + key + "_bar.png", WritePng(40, 40, [](int, int) { return Solid(255, 0, 0); }));
        bag = gGamestate.GetInventory(BAG_INV);
    }
    void TearDown() override {
        delete parent;
        gGamestate.clear();
        SetLuaErrorDisplay(nullptr);
        lua_close(L);
        GLTest::TearDown();
    }
    // A strip of five icons 50 pixels apart, three shown, under a parent window at (100, 300).
    tIconStrip* MakeStrip(std::string const& extra = "") {
        std::string chunk = "return { name = 'BAG_INV_strip', x = 0, y = 0, w = 10, h = 40, maxicons = 5, "
                            "iconbase = 'BAG_INV_obj', igap_x = 50, bag = 0, visibleicons = 3, "
                            "icongen = function(bag, i) return function() clicked = i end end" +
                            extra + " }";
        EXPECT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        TLuaTable table(L);
        TWindowStyle style(&table);
        parent = new TWindow();
        parent->SetWindowPos(100, 300);
        parent->SetWindowSize(150, 40);
        auto* strip = new tIconStrip();
        strip->Init(style);
        parent->AdoptChild(strip, false);
        strip->SetInventory(bag);
        return strip;
    }
    void Add(char const* key, char const* text) {
        tInventoryEntry entry;
        entry.text = text;
        entry.bar_anim = str("inv/") + key + "_bar";
        entry.overtext = str("x") + key;
        bag->AddInventory(key, entry, false);
    }
    double LuaNumber(char const* name) {
        lua_getglobal(L, name);
        double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
        lua_pop(L, 1);
        return value;
    }

    TAssetManager registry;
    TMemoryImages files;
    lua_State* L = nullptr;
    TWindow* parent = nullptr;
    tInventory* bag = nullptr;
};

TEST_F(IconStripTest, MakesItsIconsFromTheDescription) {
    tIconStrip* strip = MakeStrip();
    EXPECT_EQ(strip->GetWindowWidth(), 250u);
    for (int i = 0; i < 5; ++i) {
        tIcon* icon = strip->GetIcon(i);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetName(), str::getFormatted("BAG_INV_obj_%d", i));
        EXPECT_EQ(icon->GetRect(), TRect(i * 50, 0, i * 50 + 50, 40));
        EXPECT_TRUE(icon->HasCommand());
        EXPECT_EQ(icon->GetCaptionSprite(), nullptr);  // no font table: no texts
    }
}

TEST_F(IconStripTest, AFailingIcongenIsReportedAndTheIconIsStillMade) {
    tIconStrip* strip = MakeStrip(", icongen = function(bag, i) error('no command') end");
    ASSERT_NE(strip->GetIcon(4), nullptr);
    EXPECT_FALSE(strip->GetIcon(4)->HasCommand());
    ASSERT_EQ(gErrors.size(), 5u);
    EXPECT_NE(gErrors[0].find("tIconStrip::init"), std::string::npos);
}

TEST_F(IconStripTest, FillsTheIconsFromTheBagAndSlidesAsItScrolls) {
    tIconStrip* strip = MakeStrip();
    str text;
    strip->UpdateFromInv(text);  // the bag learns how many icons are shown
    Add("a", "Apple");
    Add("b", "Bone");
    Add("c", "Cup");
    Add("d", "Dice");
    EXPECT_EQ(bag->GetFirst(), 1);
    struct Step {
        int steps;
        int x;
    };
    // A tenth of an icon (5 pixels) per step, truncated, until the strip stands one icon left.
    Step const steps[] = {{1, -5}, {4, -20}, {9, -45}, {10, -50}, {12, -50}};
    int done = 0;
    for (Step const& step : steps) {
        for (; done < step.steps; ++done) {
            text = str();
            strip->UpdateFromInv(text);
        }
        EXPECT_EQ(strip->GetRect().left, step.x) << step.steps << " steps";
    }
    for (int i = 0; i < 4; ++i) {
        tIcon* icon = strip->GetIcon(i);
        EXPECT_TRUE(icon->IsVisible()) << i;
        EXPECT_FALSE(icon->IsHidden()) << i;
        ASSERT_NE(icon->GetImageSprite(), nullptr);
        EXPECT_NE(icon->GetImageSprite()->mTexture, nullptr);
    }
    EXPECT_FALSE(strip->GetIcon(4)->IsVisible());
    EXPECT_EQ(text, "");  // nothing held, nothing hovered

    // The held item and a hidden item show empty icons; the held item's name is the text.
    gGamestate.UseInventory(BAG_INV, 1);
    bag->ShowInventory("c", false);
    text = str();
    strip->UpdateFromInv(text);
    EXPECT_EQ(text, "Bone");
    EXPECT_TRUE(strip->GetIcon(1)->IsHidden());
    EXPECT_EQ(strip->GetIcon(1)->GetImageSprite()->mTexture, nullptr);
    EXPECT_TRUE(strip->GetIcon(2)->IsHidden());
    EXPECT_TRUE(strip->GetIcon(2)->IsVisible());
    EXPECT_FALSE(strip->GetIcon(3)->IsHidden());

    // Removing items disables the icons past the end.
    bag->RemoveInventory("d");
    strip->UpdateFromInv(text);
    EXPECT_FALSE(strip->GetIcon(3)->IsVisible());
}

TEST_F(IconStripTest, AnItemWithoutAPictureKeepsItsIconsLook) {
    tIconStrip* strip = MakeStrip();
    tInventoryEntry entry;
    entry.text = "Ghost";
    entry.bar_anim = "inv/none";
    bag->AddInventory("ghost", entry, false);
    str text;
    strip->UpdateFromInv(text);
    EXPECT_EQ(strip->GetIcon(0)->GetImageSprite(), nullptr);
}

TEST_F(IconStripTest, AClickOnAHoveredIconRunsItsCommand) {
    tIconStrip* strip = MakeStrip();
    tIcon* icon = strip->GetIcon(2);
    EXPECT_FALSE(icon->OnMouseUp(TPoint(5, 5)));  // not hovered: not handled, nothing runs
    EXPECT_EQ(LuaNumber("clicked"), -1);
    EXPECT_TRUE(icon->OnMouseDown(TPoint(5, 5)));
    EXPECT_TRUE(icon->OnMouseMove(TPoint(5, 5)));
    EXPECT_TRUE(icon->OnMouseUp(TPoint(5, 5)));
    EXPECT_EQ(LuaNumber("clicked"), 2);

    icon->SetFunction(nullptr);  // without a command a click only logs
    EXPECT_TRUE(icon->OnMouseUp(TPoint(5, 5)));

    ASSERT_EQ(luaL_dostring(L, "return function() error('broken') end"), 0);
    icon->SetFunction(new TLuaFunction(L));
    EXPECT_TRUE(icon->OnMouseUp(TPoint(5, 5)));
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_NE(gErrors[0].find("tIcon::OnMouseUp"), std::string::npos);
}

TEST_F(IconStripTest, HoverEnlargesThePictureAndShowsTheCaption) {
    tIconStrip* strip = MakeStrip(", font = { '', 16, {r = 0, g = 0, b = 0, a = 1} }");
    Add("a", "Apple");
    str text;
    strip->UpdateFromInv(text);
    tIcon* icon = strip->GetIcon(0);
    ASSERT_NE(icon->GetCaptionSprite(), nullptr);
    EXPECT_EQ(icon->GetCaptionString(), "Apple");
    EXPECT_EQ(icon->GetOverString(), "xa");

    // The icon stands at (100, 300), 50 x 40: its 40-pixel picture spans 105..144 across, and
    // 101..148 when enlarged by a fifth.
    auto drawAndRead = [&](int x, int y) {
        BeginFrame(TColor(0, 0, 0, 1));
        renderer->End2d();  // the icon opens its own 2-D drawing
        icon->Draw();
        TColor32 pixel = Pixel(x, y);
        renderer->EndDraw(false);
        return pixel;
    };
    EXPECT_TRUE(ColourNear(drawAndRead(125, 320), 255, 0, 0));
    EXPECT_TRUE(ColourNear(drawAndRead(147, 320), 0, 0, 0));

    icon->OnMouseMove(TPoint(10, 10));
    EXPECT_TRUE(icon->IsHovered());
    EXPECT_FLOAT_EQ(icon->GetDrawScale(), 1.2f);
    EXPECT_TRUE(ColourNear(drawAndRead(147, 320), 255, 0, 0));
    // The caption box stands above the icon, filled with the caption fill colour.
    int captionTop = 300 - int(icon->GetCaptionSprite()->GetTextHeight());
    EXPECT_TRUE(ColourNear(drawAndRead(125 - 20, captionTop + 1), 0, 255, 0));
    text = str();
    strip->UpdateFromInv(text);
    EXPECT_EQ(text, "Apple");

    icon->OnMouseLeave();
    EXPECT_FALSE(icon->IsHovered());
    EXPECT_TRUE(ColourNear(drawAndRead(147, 320), 0, 0, 0));
}

TEST_F(IconStripTest, TheBagFindsItsStripUnderTheGameWindowForItemLocations) {
    tIconStrip* strip = MakeStrip();
    Add("a", "Apple");
    Add("b", "Bone");
    EXPECT_EQ(bag->GetInventoryLocation("b"), tVector2<float>(400, 600));  // no in-game window
    {
        TGame game;
        game.SetWindowPos(0, 0);
        game.AdoptChild(parent, false);
        EXPECT_EQ(StripForBag(BAG_INV), strip);
        EXPECT_EQ(StripForBag(BAG_NONE), nullptr);
        // Icon 1's centre: 1 x 50 + 25 across and 40 / 2 down, inside the parent at (100, 300).
        EXPECT_EQ(bag->GetInventoryLocation("b"), tVector2<float>(175, 320));
        game.OrphanChild(parent);
    }
}

}  // namespace
