// Player choice and name entry: the names handed to the dialog script, the selected button, and
// the text field's prompt, OK enabling and length limit.
#include "frontendfixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/chooseplayer.h"
#include "frontend/customtextedit.h"
#include "sound/oggdatasource.h"
#include "sound/sound.h"
#include "ui/windowhelpers.h"

namespace {

char const* const kChooser =
    "function UpdatePlayerChoices(current, count, names) gotCurrent = current gotCount = count"
    " gotNames = table.concat(names, '|') end\n"
    "MakeDialog { TChoosePlayer { name = 'chooser', w = 300, h = 300,"
    "  Button { name = 'button0', x = 0, y = 0, w = 20, h = 20 },"
    "  Button { name = 'button3', x = 0, y = 30, w = 20, h = 20 } } }";

char const* const kNameEntry =
    "TextEdit { name = 'nameedit', x = 0, y = 0, w = 300, h = 30, length = 5, clearinitial = true,"
    "  label = 'Type your name', enablewindow = 'ok' },"
    "Button { name = 'ok', x = 0, y = 50, w = 40, h = 20 }";

class PlayersTest : public FrontEndTest {};

TEST_F(PlayersTest, TheDialogGetsTheCountAndTheFirstTenEscapedNames) {
    TSettings* settings = MakeSettings();
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        std::string name = i == 1 ? "O'Neil \"Q\" \\" : "P" + std::to_string(i);
        settings->CreateNewUser(name.c_str());
        if (i < 10) expected += (expected.empty() ? "" : "|") + name;
    }
    settings->SetCurrentUser(4);
    AddFile("assets/scripts/players.lua", kChooser);
    RunDriver("DoModal('scripts/players.lua')");
    EXPECT_EQ(Global("gotCurrent"), "4");
    EXPECT_EQ(Global("gotCount"), "12");
    EXPECT_EQ(Global("gotNames"), expected);

    Lua("none = GetCurrentSelectedUser()");
    EXPECT_EQ(Global("none"), "0");
    FindAs<TButton>("button3")->SetOn(true);
    Lua("picked = GetCurrentSelectedUser() pickedName = GetSelectedPlayerName()");
    EXPECT_EQ(Global("picked"), "3");
    EXPECT_EQ(Global("pickedName"), "P3");

    manager->PopModal(manager->GetTopModalWindow()->GetIdString());
    Idle();
    for (char const* name : {"SetPlayerChoices", "GetCurrentSelectedUser", "GetSelectedPlayerName"})
        EXPECT_EQ(Global(name), "nil") << name;
}

TEST_F(PlayersTest, ANameTypedOverThePromptEnablesOkAndMakesThePlayer) {
    TSettings* settings = MakeSettings();
    OpenDialog(kNameEntry);
    auto* edit = FindAs<TCustomTextEdit>("nameedit");
    ASSERT_NE(edit, nullptr);
    TWindow* ok = Find("ok");
    SetWindowEnable(ok, false);
    EXPECT_EQ(edit->GetText(), "Type your name");
    EXPECT_FALSE(edit->IsStarted());

    EXPECT_TRUE(edit->OnChar('A'));
    EXPECT_EQ(edit->GetText(), "A");
    EXPECT_TRUE(Shown(ok));
    edit->OnChar(8);
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_FALSE(Shown(ok));
    edit->OnChar(8);  // backspace in the empty field
    EXPECT_FALSE(Shown(ok));

    for (char c : std::string("Zoe123")) edit->OnChar(c);
    EXPECT_EQ(edit->GetText(), "Zoe1");  // a length of 5 holds four characters
    EXPECT_TRUE(Shown(ok));
    settings->CreateNewUser(edit->GetText());
    EXPECT_EQ(settings->GetCurrentUserName(), "Zoe1");
}

TEST_F(PlayersTest, AClickOnlyClearsThePromptOnce) {
    OpenDialog(kNameEntry);
    auto* edit = FindAs<TCustomTextEdit>("nameedit");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->OnMouseUp(TPoint(5, 5)));
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_TRUE(edit->IsStarted());
    edit->OnChar('B');
    edit->OnMouseUp(TPoint(5, 5));
    EXPECT_EQ(edit->GetText(), "B");
}

// What a character typed into the field sounds: a taken one its typing sound, one the font
// cannot draw the refusal; one refused because the field is full (a held key, at its repeat
// rate) plays nothing.
TEST_F(PlayersTest, AFullFieldRefusesACharacterInSilence) {
    std::string const refused = "audio/sfx/clicksound_ground_invalid.ogg";
    std::vector<std::string> sounds{refused};
    for (int i = 1; i <= 4; ++i) sounds.push_back("audio/sfx/sfx_typing_0" + std::to_string(i) + ".ogg");
    for (std::string const& sound : sounds) {
        std::ifstream in(std::string(QM_PROJECT_DIR) + "/assets/" + sound, std::ios::binary);
        AddFile(sound, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    TOggDataSource::Register();
    ASSERT_TRUE(sound->Init());  // on the null device
    // As the new player's name is typed: a count of characters, in UTF-8.
    OpenDialog("TextEdit { name = 'nameedit', x = 0, y = 0, w = 300, h = 30, length = 4, utf8 = true }");
    auto* edit = FindAs<TCustomTextEdit>("nameedit");
    ASSERT_NE(edit, nullptr);
    // The sounds started, by the file they play: those playing and those played out, which
    // stay with the manager until the main thread's pass that this test never runs.
    auto playbacks = [this](std::vector<std::string> const& names) {
        std::vector<std::shared_ptr<TSoundStream>> streams = sound->GetStreams(), ended = sound->GetDelayedStops();
        streams.insert(streams.end(), ended.begin(), ended.end());
        size_t count = 0;
        for (std::shared_ptr<TSoundStream> const& stream : streams) {
            auto data = std::dynamic_pointer_cast<TSoundData>(stream->mNotify.lock());
            if (data && std::find(names.begin(), names.end(), data->mName.c_str()) != names.end()) ++count;
        }
        return count;
    };
    auto type = [edit](std::string const& text) { edit->OnUTF8Char(str(text.c_str())); };
    for (char const* c : {"Z", "o", "\xc3\xab", "1"}) type(c);
    EXPECT_EQ(edit->GetText(), "Zo\xc3\xab" "1");
    EXPECT_GT(playbacks({sounds.begin() + 1, sounds.end()}), 0u) << "no typing sound";
    for (int repeat = 0; repeat < 25; ++repeat) type("x");  // a key held past the end
    EXPECT_EQ(edit->GetText(), "Zo\xc3\xab" "1");
    EXPECT_EQ(playbacks({refused}), 0u) << "a character refused for the length sounded";
    edit->OnUTF8Char(str("\b"));
    type("\xe4\xb8\x80");  // a letter no font of the game draws
    EXPECT_EQ(edit->GetText(), "Zo\xc3\xab");
    EXPECT_EQ(playbacks({refused}), 1u) << "a letter the font lacks was refused in silence";
    TSoundDataSourceFactory::mBuilderMap.erase(str("ogg"));
}

}  // namespace
