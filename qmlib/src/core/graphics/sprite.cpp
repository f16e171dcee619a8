// The sprite tree: child order, drawing, bounds and the hit test.
#include "graphics/sprite.h"

#include <algorithm>

#include "graphics/asset.h"
#include "foundation/platformbase.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

// Keeps a tree in which a sprite shares ownership of its children and holds a plain pointer back
// to its parent. Sibling lists stay in ascending layer order, which Draw relies on to put negative
// layers behind the sprite's own image. Draw and GetRect walk down the tree, combining each
// sprite's draw spec with the one handed in. HitTest rejects a point by GetRect's bounds first,
// then PixelTest draws the subtree into one small shared target and reads back a single alpha
// value.
uint32_t gSpriteCount = 0;
std::shared_ptr<TTexture> gPickTarget;

namespace {

// A sprite without an image starts inside out, left 10000000 and right -10000000, so on its own it
// contains no point in HitTest.
constexpr int32_t kNoBounds = 10000000;

void PublishSpriteCount() {
    TPlatformBase::SetConfig("current_sprite_count", str::getFormatted("%d", int(gSpriteCount)));
}

}  // namespace

QM_ASSET_CLASS_ID(TSprite)

TSprite::TSprite(int32_t layer) : mLayer(layer) {
    ++gSpriteCount;
    PublishSpriteCount();
}

TSprite::~TSprite() {
    // Children with other owners outlive this sprite, so their parent pointers must be cleared.
    // Children owned here alone die now, while this sprite is still counted: a parent with two
    // such children takes the count from 3 to 1, then to 0 itself.
    RemoveChildren();
    if (--gSpriteCount == 0) gPickTarget.reset();
    PublishSpriteCount();
}

std::shared_ptr<TSprite> TSprite::Create(int32_t layer, std::shared_ptr<TTexture> texture) {
    std::shared_ptr<TSprite> sprite = Own(new TSprite(layer));
    if (texture) sprite->SetTexture(texture);
    return sprite;
}

void TSprite::SetTexture(std::shared_ptr<TTexture> texture) { mTexture = std::move(texture); }

void TSprite::ResortSprites() {
    // std::list::sort is a stable merge sort: equal layers keep the order they were added in.
    mChildren.sort([](auto const& a, auto const& b) { return a->mLayer < b->mLayer; });
}

void TSprite::AddChild(std::shared_ptr<TSprite> child) {
    if (!child || child->mParent == this) return;
    // A sprite has one parent at a time. The by-value argument keeps the child alive while its old
    // parent lets go of it.
    if (child->mParent) child->mParent->RemoveChild(child);
    // After the last child of a layer not above the new one's, which is where the stable sort
    // would put it; searched from the back, since children mostly come in layer order.
    auto place = mChildren.end();
    while (place != mChildren.begin() && child->mLayer < (*std::prev(place))->mLayer) --place;
    // With layers -1, 0, 0, 5, a new child on layer 0 goes in just before the 5.
    mChildren.insert(place, child);
    child->mParent = this;
}

bool TSprite::RemoveChild(std::shared_ptr<TSprite> child) {
    auto entry = std::find(mChildren.begin(), mChildren.end(), child);
    if (entry == mChildren.end()) return false;
    child->mParent = nullptr;
    mChildren.erase(entry);
    return true;
}

void TSprite::RemoveChildren() {
    for (auto& child : mChildren) child->mParent = nullptr;
    mChildren.clear();
}

void TSprite::SetLayer(int32_t layer) {
    if (layer == mLayer) return;
    mLayer = layer;
    // The stable sort starts from the old order: with A and B on layer 0 and C on 1, moving A to 1
    // gives B, A, C, whereas adding A afresh would put it after C.
    if (mParent) mParent->ResortSprites();
}

void TSprite::Draw(TDrawSpec const& parentSpec, int32_t depth) {
    if (!mVisible) return;
    TDrawSpec spec = mDrawSpec.GetRelative(parentSpec);
    // Both loops share this iterator: the first stops at the first layer that is not negative, and
    // the second goes on from there after the own image.
    auto next = mChildren.begin();
    if (depth != 0) {
        for (; next != mChildren.end() && (*next)->mLayer < 0; ++next) {
            std::shared_ptr<TSprite> child = *next;
            // Depth 0 stops at the sprite itself; a negative depth moves further from 0 at each
            // level, so it sets no limit.
            child->Draw(spec, depth - 1);
        }
    }
    if (mTexture) mTexture->DrawSprite(spec);
    if (depth != 0) {
        for (; next != mChildren.end(); ++next) {
            std::shared_ptr<TSprite> child = *next;
            child->Draw(spec, depth - 1);
        }
    }
}

// Visibility is not looked at here, so a hidden child still widens the bounds.
TRect TSprite::GetRect(TDrawSpec const& parentSpec, int32_t depth) {
    TDrawSpec spec = mDrawSpec.GetRelative(parentSpec);
    TRect rect(kNoBounds, kNoBounds, -kNoBounds, -kNoBounds);
    if (mTexture) {
        float w, h;
        if (mDrawSpec.mFlags & TDrawSpec::kUseSource) {
            w = float(mDrawSpec.mSource.right - mDrawSpec.mSource.left);
            h = float(mDrawSpec.mSource.bottom - mDrawSpec.mSource.top);
        } else {
            w = float(mTexture->GetWidth());
            h = float(mTexture->GetHeight());
        }
        TVec2 origin = (mDrawSpec.mFlags & TDrawSpec::kCentreIsPivot) ? -mDrawSpec.mCentre
                                                                      : TVec2(-w / 2, -h / 2);
        TVec2 corners[4] = {origin, origin + TVec2(w, 0), origin + TVec2(0, h), origin + TVec2(w, h)};
        TVec2 first = corners[0] * spec.mMatrix;
        float left = first.x, right = first.x, top = first.y, bottom = first.y;
        // A rotated quad has its extremes at any of its corners, so all four are transformed and
        // compared.
        for (TVec2 const& corner : corners) {
            TVec2 p = corner * spec.mMatrix;
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        rect = TRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    }
    if (depth != 0) {
        for (auto const& child : mChildren) {
            TRect childRect = child->GetRect(spec, depth - 1);
            rect.Union(rect, childRect);
        }
    }
    return rect;
}

bool TSprite::HitTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold,
                      int32_t depth) {
    if (!mTexture && TPlatformBase::GetConfig(TPlatformBase::kSpriteAlwaysTestChildren, "").to_int() == 0)
        return false;
    if (!mVisible) return false;
    TRect bounds = GetRect(parentSpec, depth);
    // Left and top are inside, right and bottom outside: bounds from 10 to 20 accept 10 to 19.
    if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top ||
        point.y >= bounds.bottom)
        return false;
    if (threshold < 0) return true;
    return PixelTest(point, parentSpec, threshold, depth);
}

// Draws the subtree into the pick target so that the tested point lands on texel (1, 1), then
// compares the coverage there with the threshold.
bool TSprite::PixelTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold,
                        int32_t depth) {
    if (!gPickTarget) gPickTarget = TTexture::Create(4, 4, true);
    std::shared_ptr<TTexture> target = gPickTarget;
    if (!target) return false;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginRenderTarget(target, TRenderer::kTargetCoverage)) return false;
    // One texel is read back, so clearing that one is enough.
    renderer->FillRect(TURect(1, 1, 2, 2), TColor(0, 0, 0, 0));
    bool in2d = renderer->Begin2d();
    TDrawSpec shifted(parentSpec);
    // Row 2 of the matrix holds the translation: for the point (120, 80), subtracting 119 and 79
    // brings it to (1, 1).
    shifted.mMatrix[2][0] -= float(point.x - 1);
    shifted.mMatrix[2][1] -= float(point.y - 1);
    Draw(shifted, depth);
    if (in2d) renderer->End2d();
    renderer->EndRenderTarget();
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!target->Lock(&pixels, &pitch)) return false;
    // The pitch counts pixels, so this index is row 1, column 1. A threshold of 0 accepts even an
    // alpha of 0.
    bool hit = threshold <= int32_t(pixels[pitch + 1].Alpha());
    target->Unlock();
    return hit;
}
