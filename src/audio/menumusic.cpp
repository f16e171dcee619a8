// The front end's music, kept playing across the menu's screens.
#include "audio/menumusic.h"

#include <memory>

#include "audio/sfxmanager.h"
#include "settings/soundgroups.h"
#include "sound/sound.h"
#include "sound/soundmutex.h"

namespace {
char const* const kMenuMusic = "audio/music/mainmenumusic";

// Streamed, so the long piece is decoded while it plays.
std::shared_ptr<TSound>& Music() {
    static std::shared_ptr<TSound> music;
    return music;
}
}  // namespace

bool TMenuMusic::IsPlaying() {
    SoundManagerMutex lock;
    std::shared_ptr<TSound> const& music = Music();
    return music && music->mData && !music->mData->mInstances.empty();
}

void TMenuMusic::Play() {
    if (IsPlaying()) return;
    g_SFXManager.KillMusic();
    Music() = TSound::Get(kMenuMusic, false, kMusicGroup);
    if (Music()) Music()->Play(true);
}

void TMenuMusic::Stop() {
    if (IsPlaying()) Music()->Kill();
}
