// Scripts of animated sprites in and out of service. A retired script is deleted only once its
// Lua code has stopped running: a sprite's own coroutine may retire itself ("die") or delete its
// sprite ("RemoveSprite"), and its Lua state must outlive that call.
#include "animation/animatedspritedata.h"

#include <deque>

#include "animation/animatedtexture.h"
#include "foundation/platformbase.h"
#include "lua/script.h"
#include "foundation/tasklist.h"

TTaskList* TAnimatedSpriteData::sTaskList = nullptr;

namespace {

// Retired scripts waiting for their code to stop, in the order they were retired (a coroutine
// always before the state it runs on).
std::deque<TScript*>& Graveyard() {
    static std::deque<TScript*> graveyard;
    return graveyard;
}

bool IsRunning(TScript* script) {
    lua_State* L = script->GetState();
    lua_Debug frame;
    return lua_status(L) == 0 && lua_getstack(L, 0, &frame) == 1;
}

void FlushGraveyard() {
    std::deque<TScript*>& graveyard = Graveyard();
    while (!graveyard.empty() && !IsRunning(graveyard.front())) {
        TScript* script = graveyard.front();
        graveyard.pop_front();
        delete script;
    }
}

TTaskList* CurrentTaskList() {
    if (TAnimatedSpriteData::sTaskList) return TAnimatedSpriteData::sTaskList;
    TPlatformBase* platform = TPlatformBase::GetInstance();
    return platform ? platform->GetTaskList() : nullptr;
}

}  // namespace

TAnimatedSpriteData::TAnimatedSpriteData() = default;

TAnimatedSpriteData::~TAnimatedSpriteData() {
    Reset();
    Reset();
    mAnimation.reset();
}

str TAnimatedSpriteData::GetScriptString() const { return mAnimation ? mAnimation->GetScript() : str(); }

void TAnimatedSpriteData::Adopt(TScript* script) {
    TTaskList* list = CurrentTaskList();
    bool& adopted = script == mScript ? mScriptAdopted : mCoroutineAdopted;
    adopted = list != nullptr;
    if (list) list->AdoptTask(script);
}

bool TAnimatedSpriteData::Orphan(TScript* script) {
    bool& adopted = script == mScript ? mScriptAdopted : mCoroutineAdopted;
    if (!adopted) return true;
    adopted = false;
    TTaskList* list = CurrentTaskList();
    return list && list->OrphanTask(script);
}

void TAnimatedSpriteData::Dispose(TScript* script) {
    if (!script) return;
    FlushGraveyard();
    if (Graveyard().empty() && !IsRunning(script))
        delete script;
    else
        Graveyard().push_back(script);
}

void TAnimatedSpriteData::DisposeStopped() { FlushGraveyard(); }

void TAnimatedSpriteData::RetireCoroutine() {
    Dispose(mRetiredCoroutine);
    mRetiredCoroutine = nullptr;
    if (mCoroutine && Orphan(mCoroutine)) {
        mCoroutine->Pause();
        mRetiredCoroutine = mCoroutine;
    }
    mCoroutine = nullptr;
}

void TAnimatedSpriteData::Reset() {
    RetireCoroutine();
    Dispose(mRetiredScript);
    mRetiredScript = nullptr;
    if (mScript && Orphan(mScript)) {
        mScript->Pause();
        mRetiredScript = mScript;
    }
    mScript = nullptr;
}
