// Building and combining draw specs.
#include "graphics/drawspec.h"

// The position is written into the third row after scaling, so the scale does not multiply it.
TDrawSpec::TDrawSpec(TVec2 position, float alpha, float scale, unsigned flags)
    : mAlpha(alpha), mFlags(flags) {
    mMatrix.Scale(scale);
    mMatrix[2][0] = position.x;
    mMatrix[2][1] = position.y;
}

TDrawSpec TDrawSpec::GetRelative(TDrawSpec const& parent) const {
    TDrawSpec result(*this);
    // The child's matrix stands on the left; swapping the factors would change where a scaled or
    // rotated child lands.
    result.mMatrix = mMatrix * parent.mMatrix;
    result.mAlpha = mAlpha * parent.mAlpha;
    // Two mirrors on the same axis cancel: kMirrorX in both gives 1 ^ 1 = 0. The mask keeps the
    // parent's source and pivot flags from reaching the child.
    result.mFlags = mFlags ^ (parent.mFlags & (kMirrorX | kMirrorY));
    if (mBlendMode == kKeepBlendMode) result.mBlendMode = parent.mBlendMode;
    return result;
}
