// TDrawSpec: where and how one image is drawn: a 2-D transform, a pivot, a tint, an alpha, an
// optional source rectangle, mirror flags and a blend mode. Sprites combine a child's spec with
// its parent's on the way down their tree.
#pragma once

#include <cstdint>

#include "foundation/vecmath.h"

class TDrawSpec {
public:
    enum EFlags : uint32_t {
        kMirrorX = 1,        // swap left and right corners
        kMirrorY = 2,        // swap top and bottom corners
        kUseSource = 4,      // draw only the source rectangle
        kCentreIsPivot = 8,  // corners start at minus the centre, not minus half the size
    };
    static constexpr int32_t kKeepBlendMode = -1;

    TDrawSpec() = default;
    TDrawSpec(TVec2 position, float alpha, float scale, unsigned flags);
    TDrawSpec(TDrawSpec const& other) = default;
    TDrawSpec& operator=(TDrawSpec const& other) = default;

    // This spec placed inside its parent: transforms and alphas multiply, mirror bits combine.
    TDrawSpec GetRelative(TDrawSpec const& parent) const;

    TMat3 mMatrix;
    TVec2 mCentre;
    TColor mColor{1, 1, 1, 1};
    float mAlpha = 1;
    TRect mSource;
    uint32_t mFlags = 0;
    int32_t mBlendMode = kKeepBlendMode;
};
