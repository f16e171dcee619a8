// tSFXManager: the game's one audio manager. Everything the game and its scripts play (effects,
// music, spoken lines, background spoken lines) goes through it into the engine's sound
// manager, each kind in its own sound group, and every sound it played stays cached (loaded)
// until DumpVox drops the voice files.
#pragma once

#include <map>
#include <memory>

#include "binding/baseobj.h"
#include "foundation/str.h"
#include "settings/soundgroups.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"

class tVoxCompletion;

class tSFXManager : public baseObj {
public:
    // Visible to scripts as "tSFXManager", without a factory: scripts reach the one instance
    // through the global "sfx".
    static tClassInfo civ;
    static void LuaAdd(zrLua& L);

    tSFXManager() { m_classInfo = &civ; }
    ~tSFXManager() override = default;
    tSFXManager(tSFXManager const&) = delete;
    tSFXManager& operator=(tSFXManager const&) = delete;

    // A new playback, null when the sound cannot be loaded. A sound already playing through
    // the manager is stopped first, so it never overlaps with itself.
    std::shared_ptr<TSoundInstance> Play(str name, bool loop, int group);
    void PlaySFX(str name, bool loop);
    void PlayMusic(str name, bool loop);
    // As PlayMusic, except that the music already current goes on untouched.
    void SetMusic(str name, bool loop);
    void PlayVox(str id, str text);
    void PlayBGVox(str id, str text);

    void KillSFX();
    void KillMusic();
    void KillVox();
    void KillBGVox();
    void KillAll();
    void PauseAllSounds();
    void UnpauseAllSounds();
    // Drops the cached Speex voice files (every name containing "spx").
    void DumpVox();

    bool IsVoxMostlyDone() const;
    bool IsVoxQuiteDone() const;
    bool IsBGVoxMostlyDone() const;
    bool IsBGVoxQuiteDone() const;
    bool IsMusicMostlyDone() const;
    bool IsMusicQuiteDone() const;

    void AdjustBGVoxVolume(float factor);

    str const& GetCurrentMusic() const { return m_CurrentMusic; }
    bool IsCached(str const& name) const { return m_Sounds.count(name) != 0; }

private:
    void StartLine(str const& id, str const& text, int group, tVoxCompletion& completion);
    static str FindVoiceFile(str const& id);
    static bool Track(std::shared_ptr<TSoundInstance> const& instance, tVoxCompletion& completion);
    static void KillGroup(int group);

    std::map<str, std::shared_ptr<TSound>> m_Sounds;
    str m_CurrentMusic;
};

extern tSFXManager g_SFXManager;

// True when the resource opens for reading.
bool FileExists(str name);
// The silent reading time of a line, in seconds, at the current player's talk speed.
float ComputeSpeechDelay(str text);
// Whether spoken lines are played: configuration "voiceoveractive" is "1" (the default).
bool IsVoiceEnabled();
