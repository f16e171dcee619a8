// The options dialog's window.
#include "frontend/options.h"

#include <cmath>

#include "audio/sfxmanager.h"
#include "files/prefs.h"
#include "frontend/frontendwindows.h"
#include "lua/message.h"
#include "settings/settings.h"
#include "settings/soundgroups.h"
#include "sound/soundmanager.h"
#include "widgets/button.h"
#include "widgets/slider.h"
#include "windows/windowmessage.h"

QM_IMPLEMENT_WINDOW_CLASS(TOptions, TWindow)
ZR_IMPLEMENT_AUTOREG(TOptions, "TOptions")

namespace {

struct tSliderPreference {
    char const* slider;
    char const* key;
    int defaultValue;
};

// The slider value is the preference / 1000.
constexpr tSliderPreference window_value_map[] = {
    {"sfxlevelslider", "soundlevel", 750},
    {"musiclevelslider", "musiclevel", 750},
    {"voxlevelslider", "voxlevel", 750},
    {"walkspeedslider", "walkspeed", 0},
    {"talkspeedslider", "talkspeed", 0},
};

// A volume slider: the sound groups it sets and the sample played when it is let go.
struct tVolumeSlider {
    char const* slider;
    int groups[2];
    char const* sample;
    int sampleGroup;
};

constexpr tVolumeSlider kVolumeSliders[] = {
    {"sfxlevelslider", {kEffectsGroup, 0}, "audio/sfx/button_rollover", kEffectsGroup},
    {"musiclevelslider", {kMusicGroup, kMusicGroup}, "audio/sfx/button_rollover_music",
     kMusicGroup},
    {"voxlevelslider", {kVoxGroup, kBGVoxGroup}, "audio/sfx/button_rollover_vox",
     kVoxGroup},
};

TPrefs* Prefs() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetPrefs() : nullptr;
}

int CurrentPlayer(TPrefs* prefs) { return prefs->GetInt("curuser", -1, -1); }

// Rounded, not truncated: a level read as level / 1000 in float comes back as itself (251 is
// 0.250999 as a float, and truncating it would lower the level by one at every save).
int SliderPreference(float value) { return int(std::lround(double(value) * 1000.0)); }

tVolumeSlider const* VolumeSlider(str const& name) {
    for (tVolumeSlider const& row : kVolumeSliders)
        if (name == row.slider) return &row;
    return nullptr;
}

}  // namespace

TOptions::TOptions() { m_Globals.Bind("SaveVolumes", this, &TOptions::SaveVolumes); }

TOptions::~TOptions() { m_Globals.Release(); }

// The base class's fitting and placement are left out on purpose: the dialog places itself.
void TOptions::PostChildrenInit(TWindowStyle&) {
    TSettings* settings = TSettings::GetInstance();
    TPrefs* prefs = Prefs();
    if (!settings || !prefs) return;
    int player = CurrentPlayer(prefs);
    if (TButton* fullScreen = FindChildAs<TButton>(this, "fullscreen")) fullScreen->SetOn(settings->IsFullScreen());
    if (TButton* mute = FindChildAs<TButton>(this, "mutebox")) mute->SetOn(prefs->GetInt("soundoff", 0, player) == 1);
    for (tSliderPreference const& row : window_value_map) {
        if (TSlider* slider = FindChildAs<TSlider>(this, row.slider))
            slider->SetValue(float(prefs->GetInt(row.key, row.defaultValue, player)) / 1000.0f, false);
    }
}

bool TOptions::OnMessage(TMessage* message) {
    int type = GetMessageType(message);
    if (type != TMessage::kSliderValChanged && type != TMessage::kSliderMouseUp) return false;
    tVolumeSlider const* row = VolumeSlider(GetMessageName(message));
    TSlider* slider = row ? FindChildAs<TSlider>(this, row->slider) : nullptr;
    if (!slider) return false;
    if (type == TMessage::kSliderMouseUp) {
        g_SFXManager.Play(row->sample, false, row->sampleGroup);
        return false;
    }
    if (TSoundManager* sound = TSoundManager::GetInstance())
        for (int group : row->groups) sound->SetTypeVolume(group, slider->GetValue());
    return true;
}

void TOptions::SaveVolumes() {
    TPrefs* prefs = Prefs();
    if (!prefs) return;
    int player = CurrentPlayer(prefs);
    for (tSliderPreference const& row : window_value_map) {
        if (TSlider* slider = FindChildAs<TSlider>(this, row.slider))
            prefs->SetInt(row.key, SliderPreference(slider->GetValue()), player, true);
    }
    if (TSettings* settings = TSettings::GetInstance()) settings->UpdateFlashVolume();
}
