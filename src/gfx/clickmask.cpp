// The click mask built from an image.
#include "gfx/clickmask.h"

#include "gfx/bestref.h"
#include "graphics/texture.h"
#include "util/zrlog.h"

// Reduces an image's red channel to a byte array that Hit reads by point. Load drops the old mask
// first and sets the size only after copying, so after a failed load Hit rejects every point.
bool tClickMask::Load(str const& maskName) {
    m_Bytes.clear();
    m_Width = m_Height = 0;
    std::shared_ptr<TTexture> texture = BestRef(maskName, "?simple");
    if (!texture) {
        LOGFAIL("Failed to load intercept mask %s\n", maskName.c_str());
        return false;
    }
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!texture->Lock(&pixels, &pitch) || !pixels) return false;
    unsigned width = texture->GetWidth();
    unsigned height = texture->GetHeight();
    m_Bytes.assign(size_t(width) * height, 0);
    TColor32 const* row = pixels;
    for (unsigned y = 0; y < height; ++y, row += pitch) {
        for (unsigned x = 0; x < width; ++x) m_Bytes[size_t(y) * width + x] = row[x].Red() != 0 ? 1 : 0;
    }
    texture->Unlock();
    m_Width = width;
    m_Height = height;
    return true;
}

bool tClickMask::Hit(TPoint const& p) const {
    if (m_Bytes.empty()) return false;
    // The casts also reject negative coordinates: -1 becomes 4294967295, which is beyond the width
    // or height.
    if (unsigned(p.x) >= m_Width || unsigned(p.y) >= m_Height) return false;
    return m_Bytes[size_t(p.y) * m_Width + unsigned(p.x)] == 1;
}
