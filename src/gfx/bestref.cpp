// Image and animation look-ups with fallbacks and the keep-alive queues.
#include "gfx/bestref.h"

// Finds textures by base name, trying a colour image merged with a mask before a plain image, and
// records in refset which form worked. Later look-ups go straight to that form. BestRef and
// BestAnimatedRef also push their results into the keep-alive queues, while BestRefNotKept only
// returns them.
char const RGBEXT[] = "";
char const MSKEXT[] = ".mask";
char const SIMPLEEXT[] = "?simple";
char const SLOWEXT[] = "?slow";

std::map<str, FSTATE> refset;
tqueue<std::shared_ptr<TTexture>> TEX_locked;
tqueue<std::shared_ptr<TAnimatedTexture>> ATEX_locked;

namespace {

std::shared_ptr<TTexture> GetMergedForm(str const& name, str const& suffix) {
    return TTexture::GetMerged(name + RGBEXT + suffix, name + MSKEXT, 0);
}

std::shared_ptr<TTexture> GetPlainForm(str const& name, str const& suffix) {
    return TTexture::Get(name + suffix, 0);
}

// The first look-up of a name: the merged form, else the plain one, else missing.
std::shared_ptr<TTexture> DiscoverForm(str const& name, str const& suffix) {
    if (std::shared_ptr<TTexture> merged = GetMergedForm(name, suffix)) {
        refset[name] = FSTATE_MERGED;
        return merged;
    }
    if (std::shared_ptr<TTexture> plain = GetPlainForm(name, suffix)) {
        refset[name] = FSTATE_PLAIN;
        return plain;
    }
    // Failure is remembered too: later look-ups of this name return null without trying to load,
    // whatever the suffix.
    refset[name] = FSTATE_MISSING;
    return nullptr;
}

}  // namespace

std::shared_ptr<TTexture> BestRef(str name, str suffix) {
    // Must be read before the look-up, which itself adds the name to refset. A texture is thus
    // queued from the second look-up of its name on.
    bool const known = refset.count(name) != 0;
    std::shared_ptr<TTexture> texture = BestRefNotKept(name, suffix);
    if (known && texture) TEX_locked.Push(texture, name + suffix);
    return texture;
}

std::shared_ptr<TTexture> BestRefNotKept(str const& name, str const& suffix) {
    auto known = refset.find(name);
    if (known == refset.end()) return DiscoverForm(name, suffix);
    if (known->second == FSTATE_PLAIN) return GetPlainForm(name, suffix);
    if (known->second == FSTATE_MERGED) return GetMergedForm(name, suffix);
    return nullptr;
}

std::shared_ptr<TAnimatedTexture> BestAnimatedRef(str name) {
    name.replace(str(".xml"), str(), 0, 0);
    std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get(name, name + RGBEXT, name + MSKEXT);
    if (!anim) anim = TAnimatedTexture::Get(name, str(), str());
    ATEX_locked.Push(anim, name);
    return anim;
}

uint32_t BestFrameByName(std::shared_ptr<TAnimatedTexture> anim, str name) {
    if (!anim) return kNoFrame;
    for (char const* ending : {".png", ".jpg", ".jp2"}) {
        int32_t frame = anim->GetFrameByName(name + ending);
        if (frame >= 0) return uint32_t(frame);
    }
    // A result of -1 converts to 0xFFFFFFFF, which equals kNoFrame. For "walk" the order is
    // "walk.png", "walk.jpg", "walk.jp2", then "walk".
    return uint32_t(anim->GetFrameByName(name));
}
