// TTextSprite: a sprite that shows a block of marked-up text. It owns one TTextGraphic laid out
// in a box of fixed size and places it in the sprite tree: position, scale, rotation and alpha
// come from the draw specs handed down, and the box is anchored at an origin that follows the
// alignment flags.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/sprite.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TTextGraphic;

class TTextSprite : public TSprite {
public:
    TTextSprite(unsigned width, unsigned height, int32_t layer);
    ~TTextSprite() override;

    static int ClassId();
    char const* GetTypeName() const override { return "TTextSprite"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TSprite::IsKindOf(id); }
    void Draw(TDrawSpec const& parentSpec, int32_t depth) override;
    // Hit when the point lies in the bounds; the alpha threshold is not used.
    bool HitTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold,
                 int32_t depth) override;

    // A null or empty font keeps the default font.
    static std::shared_ptr<TTextSprite> Create(unsigned width, unsigned height, unsigned flags,
                                               char const* font, unsigned lineHeight,
                                               TColor const& colour, int32_t layer);

    // The TTextGraphic alignment flags; the origin follows them.
    void SetFlags(unsigned flags);
    void SetText(str text);
    void SetFont(char const* font);
    void SetColor(TColor const& colour);
    void SetLineHeight(unsigned lineHeight);
    void SetLinePadding(int32_t padding) { mLinePadding = padding; }
    unsigned GetTextWidth() const { return mWidth; }
    unsigned GetTextHeight() const { return mHeight; }
    TVec2& GetOrigin() { return mOrigin; }
    // The laid-out text's extents at the scale of the draw spec combined with the sprite's own.
    TRect GetTextBounds(TDrawSpec const& spec) const;
    // Highlights the link under the point (none for null); true when the highlight changed.
    bool Rollover(TPoint const* point);
    TTextGraphic* GetTextGraphic() const { return mText; }

private:
    static float ScaleOf(TDrawSpec const& spec);
    void DrawText(TDrawSpec const& spec);

    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mFlags = 0;
    int32_t mLinePadding = 0;
    TVec2 mOrigin;
    TTextGraphic* mText;  // owned
};
