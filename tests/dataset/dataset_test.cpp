// The game's own data set in assets/: every script compiles, every animation, atlas and walk
// mesh reads, the hall's floor is the L the camera test walks, and the packed archive the build
// makes reads the same as the loose tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "animation/animationfile.h"
#include "files/file.h"
#include "files/xmlnode.h"
#include "graphics/imagedecoders.h"
#include "lua/luacompat.h"
#include "lua/luadialect.h"
#include "lua/lualoader.h"
#include "world/mesh.h"
#include "world/pathfinding.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

std::string const kAssets = std::string(QM_PROJECT_DIR) + "/assets";

std::vector<std::string> AssetFiles(std::string const& extension) {
    std::vector<std::string> names;
    for (auto const& entry : fs::recursive_directory_iterator(kAssets))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            names.push_back(fs::relative(entry.path(), kAssets).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadDisk(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadResource(std::string const& name) {
    TFile file;
    if (!file.Open(name.c_str(), kFileRead)) return "<missing>";
    std::string data(file.Size(), '\0');
    data.resize(file.Read(data.data(), data.size()));
    return data;
}

// Runs each test in a working folder whose "assets" is the given tree, with private user
// folders, and resets the file system's static state afterwards.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder.emplace("qmdataset.");
        ASSERT_TRUE(mFolder->made());
        mRoot = mFolder->path();
        mOldCwd = fs::current_path();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TFile::mCommonDir = (mRoot + "/common").c_str();
        TFile::mDesktopDir = (mRoot + "/desktop").c_str();
    }
    void TearDown() override {
        TFile::ShutDownFileSystem();
        fs::current_path(mOldCwd);
        mFolder.reset();
    }
    void UseLooseTree() {
        fs::create_directories(mRoot + "/loose");
        fs::create_symlink(kAssets, mRoot + "/loose/assets");
        fs::current_path(mRoot + "/loose");
        TFile::ScanForResources();
    }
    void UsePackedTree() {
        fs::create_directories(mRoot + "/packed/assets");
        std::string command = "'" + std::string(QM_TOOLS_BIN_DIR) + "/qmpack' '" + mRoot +
                              "/packed/assets/tinderloft.qmp' '" + kAssets + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::current_path(mRoot + "/packed");
        TFile::ScanForResources();
    }

    std::optional<TempFolder> mFolder;
    std::string mRoot;
    fs::path mOldCwd;
};

TEST_F(DataSetTest, EveryScriptCompiles) {
    std::vector<std::string> scripts = AssetFiles(".lua");
    ASSERT_GE(scripts.size(), 20u);
    for (std::string const& name : scripts) {
        std::string source = ReadDisk(kAssets + "/" + name), translated, error;
        std::string chunk = "@" + name;
        ELuaDialect dialect = TranslateLuaDialect(source.data(), source.size(), chunk.c_str(), translated, error);
        ASSERT_NE(dialect, ELuaDialect::kError) << error;
        std::string const& text = dialect == ELuaDialect::kTranslated ? translated : source;
        lua_State* L = luaL_newstate();
        int status = luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str());
        EXPECT_EQ(status, 0) << name << ": " << (status ? lua_tostring(L, -1) : "");
        lua_close(L);
    }
}

// The software-drawn cursors (the start-up's "cursor/cursor" and every ".sw" picture) take pure
// magenta as transparent and make every other pixel opaque: their pictures must key on magenta,
// with no transparency of their own, or the pointer would be drawn in a square of black.
TEST_F(DataSetTest, SoftwareCursorsKeyTheirTransparencyOnMagenta) {
    UseLooseTree();
    std::vector<std::string> cursors{"cursor/cursor.png"};
    for (std::string const& name : AssetFiles(".png"))
        if (name.starts_with("cursor/") && name.ends_with(".sw.png")) cursors.push_back(name);
    ASSERT_GE(cursors.size(), 5u);
    for (std::string const& name : cursors) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0, side = 0, alpha = -1;
        unsigned long background = 0;
        ASSERT_TRUE(EzPngLoadImage(name.c_str(), &pixels, &width, &height, &side, &background, &alpha)) << name;
        int keyed = 0, seeThrough = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char const* p = pixels + (size_t(y) * side + x) * 4;  // blue, green, red, alpha
                if (p[0] == 255 && p[1] == 0 && p[2] == 255) ++keyed;
                else if (p[3] < 255) ++seeThrough;
            }
        EzPngFreeImage(pixels);
        EXPECT_GT(keyed, width * height / 4) << name << ": no magenta around the pointer";
        EXPECT_EQ(seeThrough, 0) << name << ": transparency the drawn cursor would make black";
    }
}

TEST_F(DataSetTest, AnimationsAtlasAndMeshesRead) {
    UseLooseTree();
    struct Expect {
        char const* file;
        char const* needs;  // a frame name, or a function the script must define
    } const animations[] = {
        {"quest/actors/hero.anm", "function DoWalkE"}, {"quest/actors/hero.anm", "function DoTalkS"},
        {"quest/actors/keeper.anm", "function DoStandS"}, {"quest/hud/pieces.xml", "text_overlay.png"},
        {"quest/hud/pieces.xml", "bubble.png"},
    };
    for (Expect const& e : animations) {
        TAnimatedTextureData data;
        data.mFile = e.file;
        std::string file = e.file;
        bool read = file.ends_with(".xml") ? TAnimationFile::ReadXml(e.file, data) : TAnimationFile::ReadAnm(e.file, data);
        ASSERT_TRUE(read) << e.file;
        EXPECT_GT(data.mFrameCount, 0) << e.file;
        std::string image = file.substr(0, file.rfind('/') + 1) + data.mImage.c_str();
        EXPECT_TRUE(TFile::Exists(image.c_str())) << image;
        bool found = data.mScript.find(e.needs) != str::npos;
        for (int i = 0; i < data.mFrameCount && !found; ++i) found = data.mFrames[i].mName == e.needs;
        EXPECT_TRUE(found) << e.file << " lacks " << e.needs;
    }
    for (std::string const& name : AssetFiles(".dcombo")) {
        tMesh mesh;
        EXPECT_EQ(mesh.LoadCombolist(name.c_str()), 0) << name;
        EXPECT_FALSE(mesh.GetPolys().empty()) << name;
    }
}

// Every room's floor is one piece: from where the hero starts, every part of it can be walked
// to, so every door, path and thing of the room can be reached. The hall's tables and the
// kitchen's table stand in the floor as holes, walked round, not through.
TEST_F(DataSetTest, EveryRoomsFloorIsConnected) {
    UseLooseTree();
    struct Room {
        char const* mesh;
        tVector2<float> from, to;  // a walk the furniture bends
    } const rooms[] = {
        {"quest/lane/lane.dcombo", {120, 460}, {1380, 420}},        {"quest/hall/hall.dcombo", {560, 370}, {1390, 370}},
        {"quest/kitchen/kitchen.dcombo", {280, 420}, {600, 420}}, {"quest/garden/garden.dcombo", {150, 440}, {1160, 440}},
        {"quest/pond/pond.dcombo", {80, 480}, {320, 400}},        {"quest/workshop/workshop.dcombo", {720, 440}, {360, 380}},
    };
    for (Room const& room : rooms) {
        tMesh mesh;
        ASSERT_EQ(mesh.LoadCombolist(room.mesh), 0) << room.mesh;
        int from = mesh.PolyCollide(room.from), to = mesh.PolyCollide(room.to);
        ASSERT_GE(from, 0) << room.mesh << ": the start is off the floor";
        ASSERT_GE(to, 0) << room.mesh << ": the far point is off the floor";
        std::set<int> reachable;
        mesh.ComputeReachablePolys(from, reachable);
        EXPECT_EQ(reachable.size(), mesh.GetPolys().size()) << room.mesh << ": a part of the floor cannot be reached";
    }
    tMesh hall, kitchen;
    ASSERT_EQ(hall.LoadCombolist("quest/hall/hall.dcombo"), 0);
    ASSERT_EQ(kitchen.LoadCombolist("quest/kitchen/kitchen.dcombo"), 0);
    // the hall's table, coat stand and bench stand against the wall: nobody stands behind them
    // or in them
    for (tVector2<float> p : {tVector2<float>{700, 400}, {700, 350}, {590, 360}, {965, 360}, {1014, 360}, {1000, 395},
                              {1150, 350}, {1150, 400}})
        EXPECT_LT(hall.PolyCollide(p), 0) << "the hall's furniture is stood in at " << p.x << ", " << p.y;
    EXPECT_LT(kitchen.PolyCollide({420, 410}), 0) << "the kitchen's table is walked through";
    EXPECT_FALSE(kitchen.IsValidTravel({340, 460}, {540, 370})) << "a straight walk crosses the kitchen's table";
}

// The hero's walks, planned leg by leg as she walks them (a new plan at every waypoint), stay on
// the floor all the way: from where she comes in and from the things she stands at to the doors
// and to other things, across the room. A floor made of small cells had a corner every cell along
// the rims of its holes, and a straight leg that passes exactly through corners is not seen to
// cross the rim: the hall's walks went straight through the table and the bench, the kitchen's
// through the table's corners, the workshop's into the bench, and the pond's bank let the walk
// onto the jetty into the water, where it stuck.
TEST_F(DataSetTest, PlannedWalksStayOnTheFloor) {
    UseLooseTree();
    struct Walk {
        char const* mesh;
        char const* what;
        tVector2<float> from, to;  // where she stands (clamped to the floor) and where she is sent
    } const walks[] = {
        {"quest/hall/hall.dcombo", "from the kitchen's door to the garden's", {560, 380}, {1390, 372}},
        {"quest/hall/hall.dcombo", "along the wall past the table and the bench", {560, 370}, {1390, 370}},
        {"quest/hall/hall.dcombo", "from the start to the garden's door", {200, 460}, {1390, 372}},
        {"quest/hall/hall.dcombo", "from the lane's door to the coat stand", {130, 380}, {948, 400}},
        {"quest/hall/hall.dcombo", "from the garden's door to the clock", {1390, 380}, {370, 368}},
        {"quest/hall/hall.dcombo", "from the kitchen's door to the keeper", {560, 380}, {828, 480}},
        {"quest/hall/hall.dcombo", "from a portrait to the bench", {260, 350}, {1150, 430}},
        {"quest/hall/hall.dcombo", "from the other portrait to the parcel", {1480, 350}, {735, 430}},
        {"quest/kitchen/kitchen.dcombo", "from the hall's door to the hearth", {732, 364}, {310, 400}},
        {"quest/kitchen/kitchen.dcombo", "from the jars to the hearth", {590, 356}, {310, 400}},
        {"quest/kitchen/kitchen.dcombo", "from Nell to the broom", {488, 456}, {334, 384}},
        {"quest/kitchen/kitchen.dcombo", "from the pie to the window", {425, 454}, {395, 366}},
        {"quest/kitchen/kitchen.dcombo", "from the dresser to the table", {390, 360}, {425, 460}},
        {"quest/workshop/workshop.dcombo", "from the garden's door to the window", {722, 364}, {135, 425}},
        {"quest/workshop/workshop.dcombo", "from the clock to the pots", {575, 360}, {240, 420}},
        {"quest/workshop/workshop.dcombo", "from the candle to the garden's door", {100, 420}, {722, 364}},
        {"quest/pond/pond.dcombo", "from the bank onto the jetty", {80, 480}, {307, 402}},
    };
    for (Walk const& walk : walks) {
        tMesh floor;
        ASSERT_EQ(floor.LoadCombolist(walk.mesh), 0) << walk.mesh;
        tVector2<float> at = floor.ClosestPointToMesh(walk.from), next;
        tVector2<float> const target = floor.ClosestPointToMeshFromPoint(walk.to, at);
        bool onFloor = true;
        for (int leg = 0; leg < 20 && at != target && onFloor; ++leg, at = next) {
            ASSERT_TRUE(ComputePathToTarget(&floor, at, target, false, next)) << walk.mesh << ", " << walk.what;
            for (float t = 0; t <= 1 && onFloor; t += 2 / std::max(2.0f, (next - at).Length())) {
                onFloor = floor.PolyCollide(at + (next - at) * t) >= 0;
                EXPECT_TRUE(onFloor) << walk.mesh << ", " << walk.what << ": the leg from " << at.x << ", " << at.y << " to "
                                     << next.x << ", " << next.y << " leaves the floor";
            }
        }
        EXPECT_TRUE(!onFloor || at == target) << walk.mesh << ", " << walk.what << ": never arrives";
    }
}

// The texture loader takes surfaces of at most 1024 pixels a side (rounded up to powers of two):
// an animation sheet beyond that fails to load, and with it every frame of the atlas.
TEST_F(DataSetTest, EveryAnimationSheetFitsOneTexture) {
    UseLooseTree();
    int sheets = 0;
    for (std::string const& name : AssetFiles("")) {
        bool xml = name.ends_with(".xml"), anm = name.ends_with(".anm");
        if (!xml && !anm) continue;
        if (xml && ReadDisk(kAssets + "/" + name).find("<sequence") == std::string::npos) continue;
        TAnimatedTextureData data;
        data.mFile = name.c_str();
        ASSERT_TRUE(xml ? TAnimationFile::ReadXml(name.c_str(), data) : TAnimationFile::ReadAnm(name.c_str(), data)) << name;
        std::string png = ReadDisk(kAssets + "/" + name.substr(0, name.rfind('/') + 1) + data.mImage.c_str());
        ASSERT_GE(png.size(), 24u) << name;
        auto be32 = [&](size_t at) {
            return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_LE(be32(16), 1024u) << name << " is too wide";
        EXPECT_LE(be32(20), 1024u) << name << " is too high";
        ++sheets;
    }
    EXPECT_GE(sheets, 3);
    // So is every picture an actor shows; only a room's background ("*_bg.png") is cut into
    // tiles when it is larger.
    for (std::string const& name : AssetFiles(".png")) {
        if (name.rfind("quest/", 0) != 0 || name.ends_with("_bg.png")) continue;
        std::string png = ReadDisk(kAssets + "/" + name);
        ASSERT_GE(png.size(), 24u) << name;
        auto be32 = [&](size_t at) {
            return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_LE(be32(16), 1024u) << name << " is too wide for one texture";
        EXPECT_LE(be32(20), 1024u) << name << " is too high for one texture";
    }
}

// Every figure in quest/actors answers each animation name the actors build from their motion
// and facing (DoStand, DoWalk, DoTalk with each of the eight facings, and the plain names), and
// the idle move the scene scripts play (DoIdle), and
// each of those runs in the animation library's stand-ins showing only frames the file has: the
// script as stored in the file, so what the conversion does to it is in the check.
TEST_F(DataSetTest, EveryFigureAnswersEveryNameTheActorsAskFor) {
    UseLooseTree();
    std::vector<std::string> figures;
    for (std::string const& name : AssetFiles(".anm"))
        if (name.starts_with("quest/actors/")) figures.push_back(name);
    ASSERT_GE(figures.size(), 5u);
    char const* const kActions[] = {"DoStand", "DoWalk", "DoTalk", "DoIdle"};
    char const* const kFacings[] = {"", "N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // The stand-ins: frames{...} checks each number and stops the endless loops after a while.
    char const* const kLibrary =
        "shown = 0\n"
        "function delay(ms) end\n"
        "function pause(ms) end\n"
        "function random(a, b) return a end\n"
        "function frames(list)\n"
        "    for i = 1, table.getn(list) do\n"
        "        local n = list[i]\n"
        "        if type(n) ~= 'number' or n < 1 or n > framecount then error('bad frame ' .. tostring(n)) end\n"
        "        shown = shown + 1\n"
        "        if shown > 40 then error('enough') end\n"
        "    end\n"
        "end\n";
    for (std::string const& name : figures) {
        TAnimatedTextureData data;
        data.mFile = name.c_str();
        ASSERT_TRUE(TAnimationFile::ReadAnm(name.c_str(), data)) << name;
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_EQ(luaL_dostring(L, kLibrary), 0);
        lua_pushnumber(L, data.mFrameCount);
        lua_setglobal(L, "framecount");
        std::string script = data.mScript.c_str();
        int status = qmLuaLoadBuffer(L, script.data(), script.size(), name.c_str());
        if (status == 0) status = lua_pcall(L, 0, 0, 0);
        ASSERT_EQ(status, 0) << name << ": " << lua_tostring(L, -1);
        for (char const* action : kActions)
            for (char const* facing : kFacings) {
                std::string fn = std::string(action) + facing;
                lua_pushnumber(L, 0);
                lua_setglobal(L, "shown");
                lua_getglobal(L, fn.c_str());
                if (!lua_isfunction(L, -1)) {
                    ADD_FAILURE() << name << " lacks " << fn;
                    lua_pop(L, 1);
                    continue;
                }
                std::string error = lua_pcall(L, 0, 0, 0) == 0 ? "" : lua_tostring(L, -1);
                if (!error.empty()) lua_pop(L, 1);
                EXPECT_NE(error.find("enough"), std::string::npos) << name << " " << fn << ": " << error;
            }
        lua_close(L);
    }
}

// Every line a scene script has an actor say has its text in the scene strings and its voice.
// The spoken lines are the labels handed to Say, SayAndWait and Remark, and every quoted label
// named after a speaker ("hero_...", "keeper_...") but their hover names.
// Every string table of the data set, as one text to search for labels.
std::string AllStringTables() {
    std::string strings;
    for (std::string const& name : AssetFiles(".xml"))
        if (name.find("strings") != std::string::npos) strings += ReadDisk(kAssets + "/" + name);
    return strings;
}

// The first capture of every match of the pattern in the scene scripts (quest/).
std::set<std::string> QuestScriptMatches(std::regex const& pattern) {
    std::set<std::string> found;
    for (std::string const& name : AssetFiles(".lua")) {
        if (name.rfind("quest/", 0) != 0) continue;
        std::string source = ReadDisk(kAssets + "/" + name);
        for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
    }
    return found;
}

TEST_F(DataSetTest, EverySpokenLineHasItsTextAndVoice) {
    std::string const strings = AllStringTables();
    std::set<std::string> labels = QuestScriptMatches(std::regex(R"((?:Say(?:AndWait)?|Remark)\((?:[a-z]+, *)?"([a-z_]+)\")"));
    for (std::string const& label : QuestScriptMatches(std::regex(R"re("((?:hero|keeper|nell|tobin|raven)_[a-z_0-9]+)")re")))
        if (!label.ends_with("_name") && !label.ends_with("_")) labels.insert(label);  // not names or prefixes
    // Lines built from a topic of a conversation ("hero_" and the topic) and the fallback
    // answers ("<speaker>_nothanks", "hero_nouse_<item>"), every line of the voice list too.
    for (std::string const& topic : QuestScriptMatches(std::regex(R"re(id = "([a-z_]+)")re"))) labels.insert("hero_" + topic);
    std::ifstream voices(std::string(QM_PROJECT_DIR) + "/tools/voicelines.txt");
    for (std::string line; std::getline(voices, line);)
        if (!line.empty() && line[0] != '#') labels.insert(line.substr(0, line.find('|')));
    std::erase_if(labels, [](std::string const& label) { return label.ends_with("_"); });  // prefixes of built labels
    EXPECT_GE(labels.size(), 200u);
    for (std::string const& label : labels) {
        EXPECT_NE(strings.find(">" + label + "<"), std::string::npos) << label << " has no text";
        EXPECT_TRUE(fs::exists(kAssets + "/audio/vox/" + label + ".spx")) << label << " has no voice";
    }
}

// A scene's look-up of a missing label is not reported (the scripts fall back to an empty text),
// so only this shows a hover name, an item's name, a looked-up text or an award's title missing.
TEST_F(DataSetTest, EveryStringTheRoomsLookUpExists) {
    std::string const strings = AllStringTables();
    std::set<std::string> labels = QuestScriptMatches(std::regex(R"re(grabstring\("([a-z_]+)"\))re"));
    for (char const* pattern : {R"re(point_at_name = "([a-z_]+)")re", R"re("(item_[a-z_]+)")re"})
        for (std::string const& label : QuestScriptMatches(std::regex(pattern))) labels.insert(label);
    for (std::string const& topic : QuestScriptMatches(std::regex(R"re(id = "([a-z_]+)")re"))) labels.insert("choice_" + topic);
    for (std::string const& award : QuestScriptMatches(std::regex(R"re(\{ "(award_[a-z]+)", [0-9]+ \})re")))
        labels.insert(award + "_title");
    EXPECT_GE(labels.size(), 12u);
    for (std::string const& label : labels)
        EXPECT_NE(strings.find(">" + label + "<"), std::string::npos) << label << " has no text";
}

// Every thing a room's script sets up (a thing, a way out, a person) has its zone, and every
// zone of a room ("<name>_halo") is one of them: what the pointer finds, the room names
// ("<name>_name"), and it answers a click, with the hero's look at it ("hero_<name>_look") or a
// look, a click, a talk or a way out of its own.
TEST_F(DataSetTest, EveryThingWithAHotspotHasALabelAndAnAnswer) {
    std::string const strings = AllStringTables();
    auto hasText = [&strings](std::string const& label) { return strings.find(">" + label + "<") != std::string::npos; };
    std::regex const thing(R"re((?:Thing|Exit|Person)\(\{ *name = "([a-z_0-9]+)")re");
    std::regex const end(R"re(\n(?:local function |function |scene_spec)|(?:Thing|Exit|Person)\(\{)re");
    std::regex const answer(R"re(\b(?:look|click|talk|to) = )re");
    size_t things = 0;
    for (auto const& room : fs::directory_iterator(kAssets + "/quest")) {
        fs::path const script = room.path() / (room.path().filename().string() + ".lua");
        if (!fs::exists(script)) continue;
        std::string const source = ReadDisk(script);
        std::set<std::string> named;
        for (std::sregex_iterator it(source.begin(), source.end(), thing), stop; it != stop; ++it) {
            std::string const name = (*it)[1];
            std::smatch next;
            auto const from = source.begin() + it->position() + it->length();
            std::string const spec(from, std::regex_search(from, source.end(), next, end) ? next[0].first : source.end());
            std::string const where = script.filename().string() + ": " + name;
            named.insert(name);
            ++things;
            EXPECT_TRUE(fs::exists(room.path() / (name + "_halo.dcombo"))) << where << " has no zone";
            EXPECT_TRUE(hasText(name + "_name")) << where << " has no name to show";
            EXPECT_TRUE(hasText("hero_" + name + "_look") || std::regex_search(spec, answer)) << where << " answers nothing";
        }
        for (auto const& file : fs::directory_iterator(room.path())) {
            std::string const zone = file.path().filename().string();
            if (zone.ends_with("_halo.dcombo")) {
                EXPECT_TRUE(named.count(zone.substr(0, zone.size() - 12))) << zone << ": a zone of nothing in the room";
            }
        }
    }
    EXPECT_GE(things, 50u);
}

// Every award of the list is one of this story's: the awards screen shows twelve places, each
// with its title, text and teaser and a medal of its own (not the plain medal the screen falls
// back on, nor another award's), and some script of the rooms earns it (on the way, or for a
// find the story does not need).
TEST_F(DataSetTest, EveryAwardBelongsToTheStoryAndIsEarnedSomewhere) {
    std::string const strings = AllStringTables();
    std::set<std::string> awards = QuestScriptMatches(std::regex(R"re(\{ "(award_[a-z]+)", [0-9]+ \})re"));
    std::set<std::string> earned = QuestScriptMatches(std::regex(R"re((?:EarnAward|OptionalFind)\("(award_[a-z]+)"\))re"));
    std::map<std::string, std::string> medals = {{ReadDisk(kAssets + "/gfx/award_generic.png"), "the plain medal"}};
    EXPECT_EQ(awards.size(), 12u);
    for (std::string const& award : awards) {
        for (char const* part : {"_title", "_body", "_teaser"})
            EXPECT_NE(strings.find(">" + award + part + "<"), std::string::npos) << award << part << " has no text";
        EXPECT_TRUE(earned.count(award)) << award << " is never earned";
        std::string const medal = ReadDisk(kAssets + "/gfx/" + award + ".png");
        ASSERT_FALSE(medal.empty()) << award << " has no medal";
        auto [known, added] = medals.emplace(medal, award);
        EXPECT_TRUE(added) << award << "'s medal is the same picture as " << known->second << "'s";
    }
}

TEST_F(DataSetTest, PackedTreeReadsTheSameAsTheLooseTree) {
    std::vector<std::string> files = AssetFiles("");
    UsePackedTree();
    for (std::string const& name : files) EXPECT_EQ(ReadResource(name), ReadDisk(kAssets + "/" + name)) << name;
    TXmlNode strings;
    EXPECT_TRUE(strings.ParseFile("strings.xml"));
}

}  // namespace
