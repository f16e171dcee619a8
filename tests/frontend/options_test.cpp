// The options dialog: sliders from the player's preferences, live group volumes, and saving.
#include "frontendfixture.h"

#include <string>

#include "audio/gameclock.h"
#include "audio/sfxmanager.h"
#include "files/prefs.h"
#include "frontend/options.h"
#include "lua/message.h"
#include "oggtone.h"
#include "sound/oggdatasource.h"
#include "widgets/slider.h"
#include "windows/windowmessage.h"

namespace {

// Opens a dialog of five sliders and a mute button and checks three paths: stored preferences to
// sliders on opening, volume sliders to the sound groups while they move, and sliders back to
// preferences through the script's SaveVolumes. Levels are stored as whole thousandths, so 750 is
// a slider at 0.75. Preferences are kept per player, so each test creates a user before it opens
// the dialog.
char const* const kOptions =
    "TOptions { name = 'options', w = 400, h = 300,"
    "  TSlider { name = 'sfxlevelslider', x = 0, y = 0, w = 200, h = 20 },"
    "  TSlider { name = 'musiclevelslider', x = 0, y = 30, w = 200, h = 20 },"
    "  TSlider { name = 'voxlevelslider', x = 0, y = 60, w = 200, h = 20 },"
    "  TSlider { name = 'walkspeedslider', x = 0, y = 90, w = 200, h = 20 },"
    "  TSlider { name = 'talkspeedslider', x = 0, y = 120, w = 200, h = 20 },"
    "  Button { name = 'mutebox', x = 0, y = 150, w = 20, h = 20 } }";

class OptionsTest : public FrontEndTest {
protected:
    TSlider* Slider(char const* name) { return FindAs<TSlider>(name); }
    // Looks the key up for the current player, whose index is itself a preference stored under
    // user -1. A missing key gives -7, which cannot be mistaken for a level.
    int Pref(char const* key) {
        TPrefs* prefs = TSettings::GetInstance()->GetPrefs();
        return prefs->GetInt(key, -7, prefs->GetInt("curuser", -1, -1));
    }
};

TEST_F(OptionsTest, OpensWithTheDefaultsAndAppliesThemToTheGroups) {
    MakeSettings()->CreateNewUser("Ann");
    // Starts the groups away from the default, so that 0.75 afterwards proves that opening the
    // dialog set them.
    for (int group : {0, 1000, 1001, 1002, 1003}) sound->SetTypeVolume(group, 0.1f);
    OpenDialog(kOptions);
    for (char const* name : {"sfxlevelslider", "musiclevelslider", "voxlevelslider"}) {
        ASSERT_NE(Slider(name), nullptr) << name;
        EXPECT_FLOAT_EQ(Slider(name)->GetValue(), 0.75f) << name;
    }
    EXPECT_FLOAT_EQ(Slider("walkspeedslider")->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(Slider("talkspeedslider")->GetValue(), 0.0f);
    for (int group : {0, 1000, 1001, 1002, 1003}) EXPECT_FLOAT_EQ(sound->GetVolume(group), 0.75f) << group;
    EXPECT_FALSE(FindAs<TButton>("mutebox")->IsOn());
}

TEST_F(OptionsTest, EachVolumeSliderSetsItsGroupsLive) {
    MakeSettings()->CreateNewUser("Ann");
    OpenDialog(kOptions);
    struct Case {
        char const* slider;
        std::vector<int> groups;
    };
    // Between them the three sliders cover all five groups, which is why every group stands at 0.2
    // after the loop.
    for (Case const& c : {Case{"sfxlevelslider", {1000, 0}}, Case{"musiclevelslider", {1001}},
                          Case{"voxlevelslider", {1002, 1003}}}) {
        Slider(c.slider)->SetValue(0.2f, false);
        for (int group : c.groups) EXPECT_FLOAT_EQ(sound->GetVolume(group), 0.2f) << c.slider << " " << group;
    }
    // The speed sliders are not volumes: moving one must leave all the groups alone.
    Slider("walkspeedslider")->SetValue(0.9f, false);
    for (int group : {0, 1000, 1001, 1002, 1003}) EXPECT_FLOAT_EQ(sound->GetVolume(group), 0.2f) << group;
}

// Over the paused game too, the sample sounds on release only, not while the slider moves.
TEST_F(OptionsTest, LettingAVolumeSliderGoPlaysTheSampleOfItsGroup) {
    auto const samples = {std::pair{"sfxlevelslider", "audio/sfx/button_rollover"},
                          std::pair{"musiclevelslider", "audio/sfx/button_rollover_music"},
                          std::pair{"voxlevelslider", "audio/sfx/button_rollover_vox"}};
    // The data source has to be registered for the ogg tones added below to be playable.
    TOggDataSource::Register();
    for (auto [slider, sample] : samples) AddFile(std::string(sample) + ".ogg", EncodeOggTone(0.05));
    MakeSettings()->CreateNewUser("Ann");
    OpenDialog(kOptions);
    auto* options = FindAs<TOptions>("options");
    ASSERT_NE(options, nullptr);
    // Empties the cache, so that IsCached can serve as the sign that a sample was started by this
    // test.
    g_SFXManager.KillAll();
    EnterPause(false);
    for (auto [slider, sample] : samples) {
        // Two changes without a release stand for a drag, and the sample must still be absent from
        // the cache after both.
        Slider(slider)->SetValue(0.4f, false);
        Slider(slider)->SetValue(0.5f, false);
        EXPECT_FALSE(g_SFXManager.IsCached(sample)) << sample << " sounds while the slider moves";
        TMessage* released = NewWindowMessage(TMessage::kSliderMouseUp, slider);
        // The message is reported as not handled even though it starts the sample.
        EXPECT_FALSE(options->OnMessage(released)) << slider;
        DeleteWindowMessage(released);
        EXPECT_TRUE(g_SFXManager.IsCached(sample)) << sample;
    }
    // Leaves the pause that was entered above and empties the cache, so neither carries over into
    // another test.
    ExitPause();
    g_SFXManager.KillAll();
}

TEST_F(OptionsTest, SaveVolumesStoresThousandthsOnlyWhenAsked) {
    TSettings* settings = MakeSettings();
    settings->CreateNewUser("Ann");
    TPrefs* prefs = settings->GetPrefs();
    // Stored before the dialog opens, because the mute button takes its state from the preference
    // at that point.
    prefs->SetInt("soundoff", 1, prefs->GetInt("curuser", -1, -1), true);
    OpenDialog(kOptions);
    EXPECT_TRUE(FindAs<TButton>("mutebox")->IsOn());
    Slider("musiclevelslider")->SetValue(0.3333f, false);
    Slider("talkspeedslider")->SetValue(0.5f, false);
    // The slider already stands at 0.3333, but the preference keeps its old value until the script
    // saves.
    EXPECT_EQ(Pref("musiclevel"), 750);
    Lua("SaveVolumes()");
    // 0.3333 is 333.3 thousandths and is stored as 333. The sound slider was not touched and is
    // saved again as 750.
    EXPECT_EQ(Pref("musiclevel"), 333);
    EXPECT_EQ(Pref("talkspeed"), 500);
    EXPECT_EQ(Pref("soundlevel"), 750);

    manager->PopModal(manager->GetTopModalWindow()->GetIdString());
    Idle();
    EXPECT_EQ(Global("SaveVolumes"), "nil");
    OpenDialog(kOptions);
    // The reopened slider comes from the stored 333, so it shows 0.333 and not the 0.3333 set
    // before.
    EXPECT_NEAR(Slider("musiclevelslider")->GetValue(), 0.333f, 1e-6);
}

// Opening and saving again leaves every stored level as it was (a float slider value of
// level / 1000 lies just below it for these).
TEST_F(OptionsTest, SavingUnchangedLevelsKeepsThem) {
    TSettings* settings = MakeSettings();
    settings->CreateNewUser("Ann");
    TPrefs* prefs = settings->GetPrefs();
    int player = prefs->GetInt("curuser", -1, -1);
    // Cutting off the fraction when saving could turn 251 into 250, so these values show whether
    // the level is rounded.
    int const levels[] = {251, 253, 502, 506, 511};
    prefs->SetInt("soundlevel", levels[0], player, true);
    prefs->SetInt("musiclevel", levels[1], player, true);
    prefs->SetInt("voxlevel", levels[2], player, true);
    prefs->SetInt("walkspeed", levels[3], player, true);
    prefs->SetInt("talkspeed", levels[4], player, true);
    // A loss of one thousandth per save would add up over the three rounds.
    for (int round = 0; round < 3; ++round) {
        OpenDialog(kOptions);
        Lua("SaveVolumes()");
        manager->PopModal(manager->GetTopModalWindow()->GetIdString());
        Idle();
    }
    EXPECT_EQ(Pref("soundlevel"), levels[0]);
    EXPECT_EQ(Pref("musiclevel"), levels[1]);
    EXPECT_EQ(Pref("voxlevel"), levels[2]);
    EXPECT_EQ(Pref("walkspeed"), levels[3]);
    EXPECT_EQ(Pref("talkspeed"), levels[4]);
}

}  // namespace
