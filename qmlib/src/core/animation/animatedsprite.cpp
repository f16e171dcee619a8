// Animated sprites: frame selection, the Lua state of each sprite, playing and pausing.
#include "animation/animatedsprite.h"

#include <unordered_map>

#include "animation/animatedspritedata.h"
#include "animation/animatedtexture.h"
#include "animation/animationlibrary.h"
#include "graphics/asset.h"
#include "foundation/debug.h"
#include "lua/luabind.h"
#include "foundation/platformbase.h"
#include "foundation/random.h"
#include "lua/script.h"

namespace {

// Live sprites by their key. The host functions carry the key, not the sprite, so a coroutine
// that outlives its sprite (it removed the sprite's last owner) finds nothing and does nothing.
std::unordered_map<double, TAnimatedSprite*>& LiveSprites() {
    static std::unordered_map<double, TAnimatedSprite*> sprites;
    return sprites;
}

double gNextSpriteId = 1;

}  // namespace

QM_ASSET_CLASS_ID(TAnimatedSprite)

TAnimatedSprite::TAnimatedSprite(int32_t layer) : TSprite(layer), mData(new TAnimatedSpriteData) {
    mData->mId = gNextSpriteId++;
    LiveSprites()[mData->mId] = this;
}

TAnimatedSprite::~TAnimatedSprite() {
    LiveSprites().erase(mData->mId);
    delete mData;
}

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int32_t layer) {
    return Own(new TAnimatedSprite(layer));
}

TAnimatedSprite* FindAnimatedSprite(double id) {
    auto found = LiveSprites().find(id);
    return found == LiveSprites().end() ? nullptr : found->second;
}

void TAnimatedSprite::SetTaskList(TTaskList* list) { TAnimatedSpriteData::sTaskList = list; }

void TAnimatedSprite::SetTexture(std::shared_ptr<TTexture> texture) {
    TSprite::SetTexture(texture);
    mData->mAnimation = texture && texture->IsKindOf(TAnimatedTexture::ClassId())
                            ? std::static_pointer_cast<TAnimatedTexture>(texture)
                            : nullptr;
}

bool TAnimatedSprite::Init(str file, str image, str mask) {
    std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(file, image, mask);
    SetTexture(animation);
    return animation != nullptr;
}

void TAnimatedSprite::SetCurrentFrame(int32_t frame) {
    if (frame < -1) return;
    mData->mFrame = frame;
    if (mData->mAnimation && frame < mData->mAnimation->GetNumFrames())
        mData->mAnimation->SetCurrentFrame(frame);
}

int32_t TAnimatedSprite::GetCurrentFrame() const { return mData->mFrame; }

std::shared_ptr<TAnimatedTexture> TAnimatedSprite::GetAnimatedTexture() const { return mData->mAnimation; }

void TAnimatedSprite::SetClock(TClock* clock) {
    mData->mClock = clock;
    if (mData->mCoroutine) mData->mCoroutine->SetClock(clock);
}

void TAnimatedSprite::Draw(TDrawSpec const& parentSpec, int32_t depth) {
    if (mData->mAnimation) mData->mAnimation->SetCurrentFrame(mData->mFrame);
    TSprite::Draw(parentSpec, depth);
}

bool TAnimatedSprite::HitTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold,
                              int32_t depth) {
    if (mData->mAnimation) mData->mAnimation->SetCurrentFrame(mData->mFrame);
    return TSprite::HitTest(point, parentSpec, threshold, depth);
}

// Without a pivot of its own the sprite is measured around its frame's registration point, as
// the animation draws it. A frame the animation does not have is measured as a plain texture.
TRect TAnimatedSprite::GetRect(TDrawSpec const& parentSpec, int32_t depth) {
    std::shared_ptr<TAnimatedTexture> const& animation = mData->mAnimation;
    if (animation) animation->SetCurrentFrame(mData->mFrame);
    bool pivotSet = false;
    if (animation && !(mDrawSpec.mFlags & TDrawSpec::kCentreIsPivot) && mData->mFrame >= 0 &&
        mData->mFrame < animation->GetNumFrames()) {
        TPoint reg = animation->GetRegistrationPoint(mData->mFrame);
        mDrawSpec.mFlags |= TDrawSpec::kCentreIsPivot;
        mDrawSpec.mCentre = TVec2(float(reg.x), float(reg.y));
        if (mDrawSpec.mFlags & TDrawSpec::kMirrorX) mDrawSpec.mCentre.x = float(animation->GetWidth()) - float(reg.x);
        if (mDrawSpec.mFlags & TDrawSpec::kMirrorY) mDrawSpec.mCentre.y = float(animation->GetHeight()) - float(reg.y);
        pivotSet = true;
    }
    TRect rect = TSprite::GetRect(parentSpec, depth);
    if (pivotSet) mDrawSpec.mFlags &= ~uint32_t(TDrawSpec::kCentreIsPivot);
    return rect;
}

void TAnimatedSprite::NewScript() {
    mData->Reset();
    TScript* script = new TScript();
    mData->mScript = script;
    script->SetClock(mData->mClock);
    mData->Adopt(script);
    lua_State* L = script->GetState();
    qmRunAnimationLibrary(L);
    qmRegisterAnimationHostFunctions(L, mData->mId);
    if (mData->mAnimation) {
        str folder = mData->mAnimation->GetPath();
        TScript::mLuaPath = str::getFormatted("?;?.lua;scripts/?;scripts/?.lua;%s?;%s?.lua", folder.c_str(),
                                              folder.c_str());
        script->DoLuaString(mData->mAnimation->GetScript());
    }
}

TScript* TAnimatedSprite::GetScript() {
    if (mData->mCoroutine) return mData->mCoroutine;
    if (!mData->mScript) NewScript();
    return mData->mScript;
}

void TAnimatedSprite::Play(str name) {
    if (!mData->mScript) {
        if (!mData->mAnimation) return;
        NewScript();
    }
    mData->RetireCoroutine();
    TScript* coroutine = mData->mScript->NewThread();
    mData->mCoroutine = coroutine;
    if (mData->mClock) coroutine->SetClock(mData->mClock);
    mData->Adopt(coroutine);
    if (name.empty()) return;
    // The sprite may be gone when the resume returns (the script can remove its last owner);
    // only the coroutine's state, which outlives it, is used afterwards.
    lua_State* L = coroutine->GetState();
    lua_getglobal(L, name.c_str());
    int status = qmLuaResume(L, 0);
    if (!qmLuaResumeSucceeded(status)) {
        char const* text = lua_tostring(L, -1);
        WriteDbg("TAnimatedSprite::Play: lua_resume error: %s", text ? text : "(no message)");
        lua_pop(L, 1);
    }
    // Scripts the run retired (the sprite's own, when it removed the sprite) have stopped now.
    TAnimatedSpriteData::DisposeStopped();
}

void TAnimatedSprite::Pause(bool pause, int32_t depth) {
    if (!mData->mCoroutine) return;
    if (mData->mScript) {
        // Only a coroutine waiting in a yield can go on: resuming one whose function has
        // returned (or that never started) would call nothing and fail.
        if (pause)
            mData->mCoroutine->Pause();
        else if (mData->mCoroutine->CoroutineActive())
            mData->mCoroutine->SetDelay(1, true, true, false);
    }
    if (depth == 0) return;
    for (auto const& child : mChildren)
        if (auto animated = child->GetCast<TAnimatedSprite>()) animated->Pause(pause, depth - 1);
}

bool TAnimatedSprite::IsPlaying(int32_t depth) {
    if (mData->mCoroutine && mData->mCoroutine->CoroutineActive()) return true;
    if (depth == 0) return false;
    for (auto const& child : mChildren)
        if (auto animated = child->GetCast<TAnimatedSprite>())
            if (animated->IsPlaying(depth - 1)) return true;
    return false;
}

void TAnimatedSprite::Die() { mData->Reset(); }

// Without a parent there is nothing to leave.
void TAnimatedSprite::RemoveSprite() {
    if (mParent) mParent->RemoveChild(mSelf.lock());
}

uint32_t TAnimatedSprite::Random(uint32_t min, uint32_t max) {
    static TRandom fallback;  // for sprites used before the platform exists
    TPlatformBase* platform = TPlatformBase::GetInstance();
    uint32_t r = platform ? platform->Rand() : fallback.Rand32();
    uint32_t range = max - min;
    return range == 0 ? min : min + r % range;
}

int TAnimatedSprite::WaitLuaNextFrame(lua_State* L) {
    TScript* coroutine = mData->mCoroutine;
    if (coroutine && coroutine->GetState() == L) {
        if (lua_gettop(L) == 1)
            coroutine->SetDelay(static_cast<unsigned>(LPCD::Type<int32_t>::Get(L, 1)), true, true, false);
        else
            coroutine->Pause();
    }
    return qmAnimationYield(L);
}
