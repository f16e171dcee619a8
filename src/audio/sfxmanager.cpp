// The game's audio manager: the sound cache, music, spoken lines and their completion.
#include "audio/sfxmanager.h"

#include "audio/sfxservices.h"
#include "audio/voxcompletion.h"
#include "binding/zrluabind.h"
#include "engine/platform.h"
#include "files/file.h"
#include "sound/soundmanager.h"
#include "sound/soundmutex.h"
#include "util/zrlog.h"

// The completion objects are defined before the manager so that they outlive its sounds.
tVoxCompletion gVoxComplete;
tVoxCompletion gBGVoxComplete;
tVoxCompletion gMusicComplete;
tSFXManager g_SFXManager;

// The null factory makes lf_Factory refuse this name. The null parent is only a start value:
// gSFXManagerReg replaces it with baseObj's record.
tClassInfo tSFXManager::civ = {"tSFXManager", nullptr, &tSFXManager::LuaAdd, nullptr};

namespace {
tClassInfoAutoReg gSFXManagerReg(&tSFXManager::civ);
}  // namespace

void tSFXManager::LuaAdd(zrLua& L) {
    L.setmethod(&tSFXManager::PlayVox, "PlayVox", 0);
    L.setmethod(&tSFXManager::KillVox, "KillVox", 0);
    L.setmethod(&tSFXManager::PlayBGVox, "PlayBGVox", 0);
    L.setmethod(&tSFXManager::KillBGVox, "KillBGVox", 0);
    L.setmethod(&tSFXManager::PlaySFX, "PlaySFX", 0);
    L.setmethod(&tSFXManager::KillSFX, "KillSFX", 0);
    L.setmethod(&tSFXManager::SetMusic, "SetMusic", 0);
    L.setmethod(&tSFXManager::PlayMusic, "PlayMusic", 0);
    L.setmethod(&tSFXManager::KillMusic, "KillMusic", 0);
    L.setmethod(&tSFXManager::KillAll, "KillAll", 0);
    L.setmethod(&tSFXManager::AdjustBGVoxVolume, "AdjustBGVoxVolume", 0);
}

namespace {

// Seconds of game time until music that could not start counts as mostly done.
constexpr float kMissingMusicDelay = 2.0f;
char const kVoxFolder[] = "audio/vox/";

bool HasData(std::shared_ptr<TSound> const& sound) {
    return sound && sound->mData && sound->mData->mSource;
}

}  // namespace

// The group matters only when a name is first loaded; a cached sound is replayed as it was loaded,
// whatever group is passed.
std::shared_ptr<TSoundInstance> tSFXManager::Play(str name, bool loop, int group) {
    std::shared_ptr<TSound> sound;
    auto cached = m_Sounds.find(name);
    if (cached != m_Sounds.end()) {
        sound = cached->second;
        sound->Kill();
    } else {
        sound = TSound::Get(name, true, group);
        // The engine hands back a sound even for a file it could not open; only a playable
        // one is kept, so that a missing file is not held as if it were loaded.
        if (HasData(sound)) m_Sounds[name] = sound;
        else sound.reset();
    }
    std::shared_ptr<TSoundInstance> instance = sound ? sound->Play(loop) : nullptr;
    if (!instance) LOGFAIL("tSFXManager::Play()::Couldn't get %s\n", name.c_str());
    return instance;
}

void tSFXManager::PlaySFX(str name, bool loop) { Play(name, loop, kEffectsGroup); }

void tSFXManager::PlayMusic(str name, bool loop) {
    KillMusic();
    gMusicComplete.Reset();
    // KillMusic empties m_CurrentMusic, so the new name is stored after it. The parameter is a
    // copy, so a name taken from GetCurrentMusic survives that.
    m_CurrentMusic = name;
    if (!Track(Play(name, loop, kMusicGroup), gMusicComplete)) {
        // Without a playback no end report will come, so the music is quite done now and mostly
        // done two seconds later.
        gMusicComplete.WaiveCallback();
        gMusicComplete.SetDelay(kMissingMusicDelay);
    }
}

void tSFXManager::SetMusic(str name, bool loop) {
    // Only names are compared: a different loop value changes nothing, and a piece that has played
    // out still counts as current. KillMusic empties the name, after which the same piece starts
    // again.
    if (name.compare(m_CurrentMusic) == 0) return;
    PlayMusic(name, loop);
}

void tSFXManager::PlayVox(str id, str text) {
    // Play stops only an earlier playback of the same file, so the whole group is stopped first;
    // otherwise two different lines could talk over each other.
    KillVox();
    StartLine(id, text, kVoxGroup, gVoxComplete);
}

void tSFXManager::PlayBGVox(str id, str text) {
    KillBGVox();
    StartLine(id, text, kBGVoxGroup, gBGVoxComplete);
}

// A recorded line completes with its playback; a line without one (voice-over off, no file,
// or no playback) is silent: done at once, mostly done after its reading time.
void tSFXManager::StartLine(str const& id, str const& text, int group, tVoxCompletion& completion) {
    completion.Reset();
    // With voice-over off the name stays empty, which takes the same silent path as a line without
    // a recording.
    str file = IsVoiceEnabled() ? FindVoiceFile(id) : str();
    if (!file.empty() && Track(Play(file, false, group), completion)) return;
    completion.WaiveCallback();
    completion.SetDelay(ComputeSpeechDelay(text));
}

// For the id "intro" this tries audio/vox/intro.ogg, then audio/vox/intro.spx, so the Ogg file
// wins when both exist. An empty result means that neither opens.
str tSFXManager::FindVoiceFile(str const& id) {
    str base = str(kVoxFolder) + id;
    if (FileExists(base + ".ogg")) return base + ".ogg";
    if (FileExists(base + ".spx")) return base + ".spx";
    return str();
}

// Attaches the completion to a playback and sets its deadline to the sound's length. A
// playback without audio output has nothing to wait for: it counts as ended at once.
bool tSFXManager::Track(std::shared_ptr<TSoundInstance> const& instance, tVoxCompletion& completion) {
    if (!instance) return false;
    std::shared_ptr<TSound> sound = instance->GetSound();
    bool playing;
    {
        // Held over both the test and Follow, so that nothing else taking this lock comes between
        // them. Follow locks again, so the mutex has to be re-entrant.
        SoundManagerMutex lock;
        playing = instance->mStream != nullptr;
        if (playing) completion.Follow(instance);
    }
    if (!playing) completion.WaiveCallback();
    completion.SetDelay(sound ? sound->GetSoundLength() : 0.0f);
    return true;
}

void tSFXManager::KillGroup(int group) {
    if (TSoundManager* manager = TSoundManager::GetInstance()) manager->KillAllSounds(group);
}

void tSFXManager::KillSFX() { KillGroup(kEffectsGroup); }

void tSFXManager::KillMusic() {
    m_CurrentMusic = str();
    KillGroup(kMusicGroup);
}

// Stops the sound only: gVoxComplete keeps its deadline, so IsVoxMostlyDone still waits for game
// time to pass it.
void tSFXManager::KillVox() { KillGroup(kVoxGroup); }

void tSFXManager::KillBGVox() { KillGroup(kBGVoxGroup); }

void tSFXManager::KillAll() {
    KillMusic();
    KillSFX();
    KillVox();
    KillBGVox();
}

void tSFXManager::PauseAllSounds() {
    if (TSoundManager* manager = TSoundManager::GetInstance()) manager->PauseAllSounds(true, -1);
}

void tSFXManager::UnpauseAllSounds() {
    if (TSoundManager* manager = TSoundManager::GetInstance()) manager->PauseAllSounds(false, -1);
}

void tSFXManager::DumpVox() {
    for (auto entry = m_Sounds.begin(); entry != m_Sounds.end();) {
        // erase returns the following entry, so the iterator is advanced only when nothing was
        // erased. This releases the manager's own reference; a sound shared elsewhere lives on.
        if (entry->first.find(str("spx")) != str::npos) entry = m_Sounds.erase(entry);
        else ++entry;
    }
}

bool tSFXManager::IsVoxMostlyDone() const { return gVoxComplete.IsMostlyComplete(); }
bool tSFXManager::IsVoxQuiteDone() const { return gVoxComplete.IsQuiteComplete(); }
bool tSFXManager::IsBGVoxMostlyDone() const { return gBGVoxComplete.IsMostlyComplete(); }
bool tSFXManager::IsBGVoxQuiteDone() const { return gBGVoxComplete.IsQuiteComplete(); }
bool tSFXManager::IsMusicMostlyDone() const { return gMusicComplete.IsMostlyComplete(); }
bool tSFXManager::IsMusicQuiteDone() const { return gMusicComplete.IsQuiteComplete(); }

void tSFXManager::AdjustBGVoxVolume(float factor) { gSFXServices.adjustBGVoxVolume(factor); }

bool FileExists(str name) {
    TFile file;
    return file.Open(name, eFileMode(0));
}

// Takes 3 seconds, plus 0.2 for each word and 0.4 for each mark, then shortens the sum by talk
// speed. "Well, come in." has 3 words and 2 marks: 3 + 0.6 + 0.8 = 4.4 seconds. An empty text
// still gets the 3 seconds.
float ComputeSpeechDelay(str text) {
    int words = 0, marks = 0;
    bool inWord = false;
    for (char const* c = text.c_str(); c && *c; ++c) {
        // A mark also ends the word, so "yes,no" counts as two words. Each mark counts by itself:
        // "..." adds 1.2 seconds.
        if (*c == '!' || *c == ',' || *c == '.' || *c == '?') {
            ++marks;
            inWord = false;
        } else if (*c == ' ') {
            inWord = false;
        } else if (!inWord) {
            ++words;
            inWord = true;
        }
    }
    float d = 3.0f + 0.2f * float(words) + 0.4f * float(marks);
    float speed = gSFXServices.talkSpeed();
    // Blends from the full time at speed 0 to 30% of it at speed 1: 4.4 seconds become 2.86 at 0.5
    // and 1.32 at 1.
    return d + (0.3f * d - d) * speed;
}

bool IsVoiceEnabled() {
    return TPlatform::GetConfig(str("voiceoveractive"), str("1")).compare(str("1")) == 0;
}
