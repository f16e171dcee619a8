// tVoxCompletion: tells the game when the current spoken line, background line or music is
// mostly done (its nominal length has passed on the game clock) or quite done (its playback
// has really ended). Three global objects serve the three kinds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "sound/soundinstance.h"

class TSound;

class tVoxCompletion : public TSoundCallBack {
public:
    static constexpr uint32_t kNoDeadline = 0xFFFFFFFFu;

    tVoxCompletion() = default;
    ~tVoxCompletion() override = default;

    // Pending: not complete, no deadline; forgets the playback it followed.
    void Reset();
    // Complete at once (a silent line, or music that could not start).
    void WaiveCallback();
    // Follows this playback: only its end counts as the completion. An end reported for an
    // earlier playback (one that was stopped while its report was still on the way) is ignored.
    void Follow(std::shared_ptr<TSoundInstance> const& instance);
    void OnComplete(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override;

    // The deadline becomes game time now + seconds.
    void SetDelay(float seconds);
    bool IsQuiteComplete() const { return m_Complete; }
    bool IsMostlyComplete() const;
    uint32_t GetDeadline() const { return m_Deadline; }

private:
    std::atomic<bool> m_Complete{true};
    uint32_t m_Deadline = kNoDeadline;
    std::weak_ptr<TSoundInstance> m_Playback;  // guarded by the sound lock
};

extern tVoxCompletion gVoxComplete;
extern tVoxCompletion gBGVoxComplete;
extern tVoxCompletion gMusicComplete;
