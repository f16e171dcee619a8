/*
 * Checks how the cross-sell window turns an xml description in a memory file into the state of its
 * named child windows. A test stores the xml under the path the window reads, SetupXSell fills,
 * hides and moves the children, and the checks find them again by name. The Lua tests use the
 * window's global functions, with a shell script in place of the browser opener to show which
 * links were launched. The script is attached before the window is built, and the window is
 * destroyed before the manager, because the window's globals live in that script.
 */
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "linux/browser.h"
#include "files/file.h"
#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "flashfixture.h"
#include "widgets/text.h"
#include "windows/window.h"
#include "windows/windowstyle.h"
#include "winscript/windowscript.h"
#include "online/xsellwindow.h"

namespace {

// A text window that keeps the text it was given, without laying it out.
class TKeptText : public TText {
public:
    void SetText(str text) override { kept = text; }
    str GetText() override { return kept; }
    str kept;
};

// A cross-sell window with every child a description may name, on a window manager with a real
// window script; file contents are memory resources.
class XSellTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        script = new TWindowScript();
        manager->AttachWindowScript(script);
        window = std::make_unique<TXSellWindow>();
        for (int i = 1; i <= 7; ++i) {
            Add(new TKeptText(), "descrip" + std::to_string(i), TRect(0, 0, 200, 40));
            // The centring test counts on this button being 40 x 20 at (100, 50): taking off half
            // its size gives (80, 40).
            Add(new TWindow(), "xsellbutton" + std::to_string(i), TRect(100, 50, 140, 70));
        }
        for (char const* name : {"sitelogo", "quillmarklogo", "gamesite"})
            Add(new TWindow(), name, TRect(10, 10, 30, 30));
        Add(new TKeptText(), "centertext1", TRect(0, 0, 100, 20));
        Add(new TKeptText(), "centertext2", TRect(0, 0, 100, 20));
    }
    void TearDown() override {
        window.reset();
        manager.reset();
        FlashTest::TearDown();
    }

    void Add(TWindow* child, std::string const& name, TRect r) {
        child->SetName(name.c_str());
        window->AdoptChild(child, false);
        child->SetWindowPos(r.left, r.top);
        child->SetWindowSize(unsigned(r.Width()), unsigned(r.Height()));
    }
    TWindow* Child(std::string const& name) { return window->GetChildWindow(name.c_str(), -1); }
    std::string Text(std::string const& name) {
        return static_cast<TText*>(Child(name))->GetText().c_str();
    }
    std::unique_ptr<TLuaTable> Table(std::string const& code) {
        lua_State* L = script->GetLuaState();
        EXPECT_TRUE(script->TScript::DoLuaString(("gTestStyle = " + code).c_str()));
        lua_getglobal(L, "gTestStyle");
        return std::make_unique<TLuaTable>(L);
    }
    bool Visible(std::string const& name) { return Child(name)->IsVisible(); }
    void Setup(std::string const& xml) {
        AddFile("xsell/xsell.xml", xml);
        window->SetupXSell();
    }
    // Returns bare elements without a root, numbered from 1, so that a test can put other elements
    // round them.
    static std::string Games(int count) {
        std::string xml;
        for (int i = 1; i <= count; ++i) {
            std::string n = std::to_string(i);
            xml += "<gameinfo description=\"Game " + n + "\" linktext=\"Get " + n +
                   "\" link=\"https://example.com/" + n + "\"/>";
        }
        return xml;
    }

    TWindowScript* script = nullptr;
    std::unique_ptr<TXSellWindow> window;
};

}  // namespace

TEST_F(XSellTest, ThreeGamesFillThreeAndHideTheRest) {
    // The "other" element has a description too but is no gameinfo, so it must not take slot 4.
    Setup("<xsell>" + Games(3) + "<other description=\"no\"/><sitelink link=\"https://example.com/\"/>"
          "<centertext text1=\"One\" text2=\"Two\"/></xsell>");
    EXPECT_EQ(Text("descrip2"),
              "Game 2 <u><font color=\"003cff\"><a id='xsellbutton2'>Get 2</a></font></u>");
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(Visible("descrip" + std::to_string(i)), i <= 3) << i;
        EXPECT_EQ(Visible("xsellbutton" + std::to_string(i)), i <= 3) << i;
    }
    EXPECT_EQ(std::string(window->GetGameLink(3).c_str()), "https://example.com/3");
    EXPECT_TRUE(window->GetGameLink(4).empty());
    EXPECT_EQ(std::string(window->GetSiteLink().c_str()), "https://example.com/");
    EXPECT_TRUE(Visible("gamesite"));
    EXPECT_EQ(Text("centertext1"), "One");
    EXPECT_EQ(Text("centertext2"), "Two");
}

TEST_F(XSellTest, NineGamesFillSevenAndEmptyLinkTextShowsNoLink) {
    // Nine entries for seven slots: the plain one takes slot 1 and games 1 to 6 take slots 2 to 7,
    // so slot 7 holds the link of game 6, and games 7 and 8 are dropped.
    Setup("<xsell><gameinfo description=\"Plain\" linktext=\"\" link=\"https://example.com/p\"/>" +
          Games(8) + "</xsell>");
    EXPECT_EQ(Text("descrip1"), "Plain");
    EXPECT_EQ(std::string(window->GetGameLink(7).c_str()), "https://example.com/6");
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(Visible("descrip" + std::to_string(i))) << i;
    EXPECT_FALSE(Visible("gamesite")) << "no sitelink";
}

TEST_F(XSellTest, MissingOrDamagedFileShowsNoGames) {
    // The three texts are a file that is absent, xml with the wrong root, and text that does not
    // parse.
    for (std::string xml : {std::string(), std::string("<other/>"), std::string("not xml <at all")}) {
        window = std::make_unique<TXSellWindow>();
        Add(new TKeptText(), "descrip1", TRect(0, 0, 10, 10));
        Add(new TWindow(), "xsellbutton7", TRect(0, 0, 10, 10));
        Add(new TWindow(), "gamesite", TRect(0, 0, 10, 10));
        if (xml.empty()) TFile::AddMemoryFile("xsell/xsell.xml", nullptr, 0);
        else AddFile("xsell/xsell.xml", xml);
        window->SetupXSell();
        EXPECT_FALSE(Visible("descrip1")) << xml;
        EXPECT_FALSE(Visible("xsellbutton7")) << xml;
        EXPECT_FALSE(Visible("gamesite")) << xml;
        EXPECT_TRUE(window->GetSiteLink().empty());
    }
}

TEST_F(XSellTest, CentringMovesWindowsByHalfTheirSize) {
    Setup("<xsell>" + Games(7) + "<sitelink link=\"x\"/></xsell>");
    TRect r;
    Child("xsellbutton1")->GetWindowRect(&r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.Width(), 40);
    Child("quillmarklogo")->GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}

TEST_F(XSellTest, AutoExpandCentresInParentCoordinates) {
    // A fresh window without the fixture's children, so that the sitelogo inside the group is the
    // one that gets found.
    window = std::make_unique<TXSellWindow>();
    TWindow* group = new TWindow();
    Add(group, "group", TRect(300, 200, 600, 400));
    TWindow* logo = new TWindow();
    logo->SetName("sitelogo");
    group->AdoptChild(logo, false);
    logo->SetWindowPos(100, 50);
    logo->SetWindowSize(40, 20);
    std::unique_ptr<TLuaTable> table = Table("{ autoexpand = true }");
    TWindowStyle style(table.get());
    window->Init(style);
    EXPECT_TRUE(window->GetAutoExpand());
    Setup("<xsell/>");
    TRect r;
    // The logo's own position goes from (100, 50) to (80, 40), and the group adds (300, 200).
    // Using the screen rectangle as the position would count the group twice and give left = 300 +
    // 380.
    logo->GetWindowRect(&r);
    EXPECT_EQ(r.left, 300 + 80);
    EXPECT_EQ(r.top, 200 + 40);
}

TEST_F(XSellTest, InitReadsConfigAndAutoExpand) {
    EXPECT_EQ(std::string(window->GetConfigFile().c_str()), "xsell/xsell.xml");
    EXPECT_FALSE(window->GetAutoExpand());
    std::unique_ptr<TLuaTable> table = Table("{ config = 'other/games.xml' }");
    TWindowStyle style(table.get());
    window->Init(style);
    EXPECT_EQ(std::string(window->GetConfigFile().c_str()), "other/games.xml");
    EXPECT_FALSE(window->GetAutoExpand());
    AddFile("other/games.xml", "<xsell>" + Games(1) + "</xsell>");
    window->SetupXSell();
    EXPECT_EQ(std::string(window->GetGameLink(1).c_str()), "https://example.com/1");
}

namespace {

// The opener is replaced by a script that appends its argument to a record file.
std::vector<std::string> WaitForRecord(std::string const& record, size_t lines) {
    std::vector<std::string> got;
    for (int attempt = 0; attempt < 500 && got.size() < lines; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got.clear();
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);) got.push_back(line);
    }
    return got;
}

}  // namespace

TEST_F(XSellTest, LuaGlobalsFillTheWindowAndOpenOnlyKnownLinks) {
    std::string opener = temp.path() + "/opener", record = temp.path() + "/record";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it can run. It appends, since each launch is a new process that would otherwise wipe
    // the earlier line.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
    chmod(opener.c_str(), 0700);
    qmSetBrowserOpener(opener.c_str());
    AddFile("xsell/xsell.xml", "<xsell>" + Games(2) + "<sitelink link=\"https://example.com/site\"/></xsell>");
    // Argument 0 opens the site link and 2.9 is cut to entry 2; the other three calls must launch
    // nothing.
    EXPECT_TRUE(script->TScript::DoLuaString("SetupXSell() LaunchGameLink(8) LaunchGameLink(-1) "
                                             "LaunchGameLink(3) LaunchGameLink(0) LaunchGameLink(2.9)"));
    EXPECT_EQ(Text("descrip1").substr(0, 6), "Game 1");
    std::vector<std::string> got = WaitForRecord(record, 2);
    qmSetBrowserOpener(nullptr);
    // Compared as a set because separate processes may write in either order; the size check below
    // catches a link launched twice.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{"https://example.com/site", "https://example.com/2"}));
    EXPECT_EQ(got.size(), 2u) << "entry 3 has no link; 8 and -1 are not entries";
}

TEST_F(XSellTest, GlobalsAreClearedWithTheirWindow) {
    window.reset();
    EXPECT_TRUE(script->TScript::DoLuaString("gCleared = (SetupXSell == nil and LaunchGameLink == nil)"));
    // A false gCleared becomes a Lua error through assert, and that makes DoLuaString return
    // false.
    EXPECT_TRUE(script->TScript::DoLuaString("assert(gCleared)"));
}
