// The game's only way to get images and animations: look-ups that try the forms in which an
// asset may have been delivered (a colour image with a separate mask, or a single image),
// remember per name which form exists, and keep the latest assets alive.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "animation/animatedtexture.h"
#include "foundation/str.h"
#include "gfx/tqueue.h"
#include "graphics/texture.h"

// The remembered form of a texture name.
enum FSTATE { FSTATE_MERGED = 1, FSTATE_PLAIN = 2, FSTATE_MISSING = 3 };

extern char const RGBEXT[];    // appended to a base name for the colour image
extern char const MSKEXT[];    // appended to a base name for the mask image
extern char const SIMPLEEXT[];
extern char const SLOWEXT[];

extern std::map<str, FSTATE> refset;
extern tqueue<std::shared_ptr<TTexture>> TEX_locked;
extern tqueue<std::shared_ptr<TAnimatedTexture>> ATEX_locked;

constexpr uint32_t kNoFrame = 0xFFFFFFFFu;

// The image in whichever form exists, null when none does. The form is decided by the first
// look-up of the base name, whatever the suffix.
std::shared_ptr<TTexture> BestRef(str name, str suffix);
// The same look-up without a place in the keep-alive queue: for a picture that is used once and
// let go (the software copy a background is cut from).
std::shared_ptr<TTexture> BestRefNotKept(str const& name, str const& suffix);
// The animation with its frames taken from the image named like it, else as its description
// names them; null when it cannot be loaded.
std::shared_ptr<TAnimatedTexture> BestAnimatedRef(str name);
// The index of the frame whose image is name with the usual image endings (or name itself).
uint32_t BestFrameByName(std::shared_ptr<TAnimatedTexture> anim, str name);
