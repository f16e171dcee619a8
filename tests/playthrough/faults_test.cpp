// The play-through of the faults a player can meet: the game's own screens damaged on disk, each
// met with the error dialog and a way out.
#include "playthroughfixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "widgets/text.h"

namespace playthrough {
namespace {

// A front-end screen whose script cannot open (cut, empty, garbage, another kind of file) shows
// the error dialog instead of a black screen: past a broken menu OK ends the game, past a
// broken sub-screen it leads back to the menu.
TEST_F(Playthrough, AScreenThatCannotOpenShowsTheErrorAndLeavesAWayOut) {
    std::string tree = mRoot + "/tree";
    fs::create_directories(tree);
    fs::copy(std::string(QM_PROJECT_DIR) + "/assets", tree + "/assets", fs::copy_options::recursive);
    auto replace = [&](char const* script, std::string const& bytes) {
        std::ofstream(tree + "/assets/scripts/" + script, std::ios::binary | std::ios::trunc) << bytes;
    };
    std::string const menu = FileText(tree + "/assets/scripts/mainmenu.lua");
    auto errorShown = [](Steps& s) {
        Until(s, "the error dialog opens", [] { return TopModalName() == "scripts/ok.lua"; });
        Do(s, "it names the script", [] {
            Check(TextOf("body").find("assets/scripts/") != std::string::npos, "no script named: " + TextOf("body"));
        });
        Click(s, "press OK", 400, 373);
    };
    std::pair<char const*, std::string> const damages[] = {
        {"cut", menu.substr(0, menu.size() / 2)},
        {"empty", ""},
        {"garbage", "}}} no script at all {{{"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (auto const& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        fs::remove_all(mRoot + "/data");
        replace("mainmenu.lua", bytes);
        EXPECT_EQ(Run(tree, [&](Steps& s) {
            CreatePlayerAndStart(s, false);
            errorShown(s);
        }, 40), "OK");
    }
    // With the error dialog's own script broken too, the built-in message says it.
    std::string const ok = FileText(tree + "/assets/scripts/ok.lua");
    replace("ok.lua", "");
    EXPECT_EQ(Run(tree, [&](Steps& s) {
        Until(s, "the built-in message opens", [] { return Child("builtinmessage") != nullptr; });
        Do(s, "it names the script", [] {
            Check(TextOf("body").find("assets/scripts/mainmenu.lua") != std::string::npos, "no script named: " + TextOf("body"));
        });
        Click(s, "press its OK", 400, 390);
    }, 40), "OK");
    replace("ok.lua", ok);
    replace("mainmenu.lua", menu);
    replace("options.lua", "}}}");
    EXPECT_EQ(Run(tree, [&](Steps& s) {
        Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
        Click(s, "open the options", 166, 284);
        errorShown(s);
        Until(s, "the main menu is back", [] { return TopModalName() == "scripts/mainmenu.lua"; });
        QuitFromTheMenu(s);
    }, 40), "OK");
}

}  // namespace
}  // namespace playthrough
