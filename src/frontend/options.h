// TOptions: the root window of the options dialog. It shows the current player's settings when
// it opens, changes the sound volumes live while a volume slider moves (with a sample sound of
// that group when the slider is let go, and while it moves over the paused game) and stores the sliders in the player's preferences
// when the dialog's script calls "SaveVolumes".
#pragma once

#include <map>
#include <memory>

#include "binding/zrclassreg.h"
#include "frontend/frontendscript.h"
#include "sound/soundinstance.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TOptions)

// A volume slider: the sound groups it sets and the sample played when it is let go.
struct tVolumeSlider {
    char const* slider;
    int groups[2];
    char const* sample;
    int sampleGroup;
};

class TOptions : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TOptions)
public:
    ZR_DECLARE_AUTOREG
    TOptions();
    ~TOptions() override;

    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMessage(TMessage* message) override;

    void SaveVolumes();

private:
    void SoundWhileMoving(tVolumeSlider const& row);

    tWindowGlobals m_Globals;
    bool m_Shown = false;  // the sliders show the stored levels; later moves are the player's
    std::map<str, std::shared_ptr<TSoundInstance>> m_Samples;  // by slider
};
