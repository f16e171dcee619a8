// tClickMask: one byte per pixel of a mask image, 1 where its red channel is not 0. Buttons
// and interceptors claim only the clicks that fall on the mask's set pixels.
#pragma once

#include <vector>

#include "foundation/str.h"
#include "foundation/vecmath.h"

class tClickMask {
public:
    // Builds the mask from the image of that name; false (and no mask) when the image is
    // missing or cannot be read.
    bool Load(str const& maskName);
    bool Empty() const { return m_Bytes.empty(); }
    // The point (in the mask's coordinates) lies inside it on a set pixel.
    bool Hit(TPoint const& p) const;
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }

private:
    std::vector<unsigned char> m_Bytes;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};
