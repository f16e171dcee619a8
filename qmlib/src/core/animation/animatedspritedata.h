// TAnimatedSpriteData: what an animated sprite plays with: its frame, its animation, the clock,
// the Lua script and coroutine in service and those retired from it. Scripts join the task list
// (the platform's unless a test sets another) while they are in service.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/str.h"

class TAnimatedTexture;
class TClock;
class TScript;
class TTask;
class TTaskList;

class TAnimatedSpriteData {
public:
    TAnimatedSpriteData();
    ~TAnimatedSpriteData();
    TAnimatedSpriteData(TAnimatedSpriteData const&) = delete;
    TAnimatedSpriteData& operator=(TAnimatedSpriteData const&) = delete;

    // Takes the script and the coroutine out of service and deletes those retired before.
    void Reset();
    str GetScriptString() const;

    // Puts a script in service on the task list.
    void Adopt(TScript* script);
    // Takes the coroutine out of service: paused and kept as the retired coroutine.
    void RetireCoroutine();
    // Deletes a retired script now, or once its Lua code is no longer running.
    static void Dispose(TScript* script);
    // Deletes the retired scripts whose code has stopped since they were retired.
    static void DisposeStopped();

    static TTaskList* sTaskList;

    int32_t mFrame = 0;
    std::shared_ptr<TAnimatedTexture> mAnimation;
    TClock* mClock = nullptr;
    TScript* mScript = nullptr;
    TScript* mCoroutine = nullptr;
    TScript* mRetiredScript = nullptr;
    TScript* mRetiredCoroutine = nullptr;
    // The key of the sprite in the table the host functions look it up in.
    double mId = 0;

private:
    // True when the script was taken out of its task list (or never was in one): the caller
    // owns it now.
    bool Orphan(TScript* script);
    bool mScriptAdopted = false;
    bool mCoroutineAdopted = false;
};
