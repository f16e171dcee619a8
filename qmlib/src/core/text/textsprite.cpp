// Text sprites: the text graphic placed by the sprite tree.
#include "text/textsprite.h"

#include <cmath>

#include "graphics/asset.h"
#include "text/textgraphic.h"
#include "graphics/texture.h"

// Places a block of laid-out text in the sprite tree. The setters pass on to the owned
// TTextGraphic, and SetFlags also moves the origin that the box hangs from. Drawing combines the
// parent's spec with the sprite's own, then splits the resulting matrix into the position, angle
// and scale that the graphic takes. Children, texture and text are drawn in layer order around
// each other.
QM_ASSET_CLASS_ID(TTextSprite)

TTextSprite::TTextSprite(unsigned width, unsigned height, int32_t layer)
    : TSprite(layer),
      mWidth(width),
      mHeight(height),
      mText(TTextGraphic::Create("", width, height, 0, "", 10, TColor(0, 0, 0, 1))) {
    mText->SetSpriteRender(true);
}

// mText is a raw pointer owned by this sprite, so it must be released here through TTextGraphic's
// own Destroy.
TTextSprite::~TTextSprite() { TTextGraphic::Destroy(mText); }

std::shared_ptr<TTextSprite> TTextSprite::Create(unsigned width, unsigned height, unsigned flags,
                                                 char const* font, unsigned lineHeight,
                                                 TColor const& colour, int32_t layer) {
    std::shared_ptr<TTextSprite> sprite = Own(new TTextSprite(width, height, layer));
    sprite->SetColor(colour);
    if (flags != 0) sprite->SetFlags(flags);
    if (font && *font) sprite->SetFont(font);
    sprite->SetLineHeight(lineHeight);
    return sprite;
}

void TTextSprite::SetFlags(unsigned flags) {
    mFlags = flags;
    mText->SetFlags(flags);
    // Centre wins over right, as in the line alignment; a box of 200 by 100 centred both ways has
    // its origin at (100, 50).
    mOrigin.x = (flags & TTextGraphic::kCentre) ? float(mWidth) * 0.5f
                : (flags & TTextGraphic::kRight) ? float(mWidth)
                                                 : 0.0f;
    mOrigin.y = (flags & TTextGraphic::kCentreVertical) ? float(mHeight) * 0.5f
                : (flags & TTextGraphic::kBottom)       ? float(mHeight)
                                                        : 0.0f;
}

void TTextSprite::SetText(str text) { mText->SetText(text); }
void TTextSprite::SetFont(char const* font) { mText->SetFont(font); }
void TTextSprite::SetColor(TColor const& colour) { mText->SetColor(colour); }
void TTextSprite::SetLineHeight(unsigned lineHeight) { mText->SetLineHeight(lineHeight); }

float TTextSprite::ScaleOf(TDrawSpec const& spec) {
    // The length of the first row is the scale along x, and rotation leaves it unchanged: a row of
    // (0, 2, 0) gives 2.
    TVec3 const& row = spec.mMatrix[0];
    return std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
}

TRect TTextSprite::GetTextBounds(TDrawSpec const& spec) const {
    TRect bounds;
    mText->GetTextBounds(&bounds, ScaleOf(mDrawSpec.GetRelative(spec)));
    return bounds;
}

bool TTextSprite::Rollover(TPoint const* point) { return mText->Rollover(point, mLinePadding); }

void TTextSprite::Draw(TDrawSpec const& parentSpec, int32_t depth) {
    // Returns before the children, so hiding the sprite hides its whole subtree.
    if (!mVisible) return;
    TDrawSpec spec = mDrawSpec.GetRelative(parentSpec);
    auto next = mChildren.begin();
    if (depth != 0) {
        // Children with a negative layer go behind the text. The loop stops at the first other
        // child, so mChildren must be sorted by layer.
        for (; next != mChildren.end() && (*next)->mLayer < 0; ++next) {
            // The copied pointer keeps the child alive while it draws.
            std::shared_ptr<TSprite> child = *next;
            child->Draw(spec, depth - 1);
        }
    }
    if (mTexture) mTexture->DrawSprite(spec);
    DrawText(spec);
    if (depth != 0) {
        for (; next != mChildren.end(); ++next) {
            std::shared_ptr<TSprite> child = *next;
            // The depth counts down to 0, where a sprite draws without its children; a negative
            // depth does not reach 0 and draws the full tree.
            child->Draw(spec, depth - 1);
        }
    }
}

void TTextSprite::DrawText(TDrawSpec const& spec) {
    TMat3 const& m = spec.mMatrix;
    // Row 2 holds the translation; taking the origin off makes the origin, not the top left
    // corner, land on that point.
    TVec2 position = TVec2(m[2][0], m[2][1]) - mOrigin;
    // The angle of the first row in degrees: a row starting (0, 1) gives 90.
    float degrees = float(std::atan2(m[0][1], m[0][0]) * 360.0 / (2 * M_PI));
    // Converting a negative float to unsigned is undefined in C++, so such values become 0.
    auto toUnsigned = [](float v) { return v > 0 ? unsigned(v) : 0u; };
    mText->SetRotation(degrees, toUnsigned(mOrigin.x), toUnsigned(mOrigin.y));
    mText->Draw(position, mHeight, ScaleOf(spec), mLinePadding, spec.mAlpha);
}

bool TTextSprite::HitTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t, int32_t depth) {
    return GetRect(parentSpec, depth).Contains(point);
}
