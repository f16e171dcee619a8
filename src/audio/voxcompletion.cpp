// Completion of spoken lines and music, by playback end and by game-clock deadline.
#include "audio/voxcompletion.h"

#include "audio/sfxservices.h"
#include "sound/soundmutex.h"

// Keeps two separate ends for a sound: a flag, set by the followed playback's report or by a
// waiver, and a deadline in game milliseconds. Reset has to come first, since it clears both;
// Follow or WaiveCallback and then SetDelay fill them again.
void tVoxCompletion::Reset() {
    SoundManagerMutex lock;
    m_Complete = false;
    m_Deadline = kNoDeadline;
    m_Playback.reset();
}

void tVoxCompletion::WaiveCallback() { m_Complete = true; }

void tVoxCompletion::Follow(std::shared_ptr<TSoundInstance> const& instance) {
    SoundManagerMutex lock;
    m_Playback = instance;
    instance->SetCompleteAction(this, nullptr);
}

void tVoxCompletion::OnComplete(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound>) {
    SoundManagerMutex lock;
    if (instance && m_Playback.lock() == instance) m_Complete = true;
}

void tVoxCompletion::SetDelay(float seconds) {
    float deadline = static_cast<float>(gSFXServices.gameTime()) + seconds * 1000.0f;
    // Negated so that NaN also lands here; casting it or a negative value to unsigned would be
    // undefined.
    if (!(deadline >= 0.0f))
        m_Deadline = 0;
    else if (deadline >= 4294967296.0f)
        m_Deadline = kNoDeadline;
    else
        m_Deadline = static_cast<uint32_t>(deadline);
}

bool tVoxCompletion::IsMostlyComplete() const {
    return m_Deadline != kNoDeadline && gSFXServices.gameTime() > m_Deadline;
}
