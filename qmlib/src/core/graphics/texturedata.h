// TTextureData: the surface under every TTexture. It owns the image's pixels on the graphics
// device or in main memory and knows the image's size and loading flags.
// Implemented by the OpenGL back end's TGLTextureData in qmlib/src/gl/gltexturedata.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/str.h"
#include "graphics/alphacover.h"
#include "foundation/vecmath.h"

class TTexture;

class TTextureData {
public:
    enum EFlags : uint32_t {
        kAlpha = 2,            // keeps per-pixel alpha
        kAlphaFromImage = 4,   // loading decides kAlpha from the image
        kMipmap = 8,           // filled with a mipmap chain
        kSimple = 16,          // never drawn as a sprite
        kSoftware = 32,        // pixels in main memory, not in a GL texture
        kRenderTarget = 128,   // a blank texture made for drawing into
        kOpaqueTexels = 256,   // every texel of the image has alpha 255 (known from its load)
    };

    virtual ~TTextureData() = default;

    // Registry handles: the name with every backslash turned to "/", then ":a", ":m", ":s" for the
    // options that are on, then ":tex"; a merged texture's colour and alpha names joined by ":".
    static str TextureHandle(str name, bool alpha, bool mipmap, bool simple);
    static str TextureHandle(str const& colour, str const& alpha, bool mipmap, bool simple);

    // Fills the surface from an image file, with a separate alpha image when `alpha` names one
    // (null or empty for none). Options after the name's last "?" ("slow", "simple", "alpha",
    // "mipmap") set flags; a name without extension tries ".png", ".jpg" and ".jp2". The surface's
    // flags must be set before. False, with the surface left without pixels, when it fails.
    bool LoadFile(char const* file, char const* alpha);

    virtual void Release() = 0;
    virtual void Restore() = 0;
    // Loads rows of `width` pixels, `height` rows, into the surface.
    virtual bool FillSurface(unsigned width, unsigned height, TColor32* pixels) = 0;
    // Makes the surface for an image of that size, cleared when asked.
    virtual bool CreateSurface(unsigned width, unsigned height, bool clear) = 0;
    // Copies a rectangle (all of the image when null) to another texture, or to the current
    // drawing target when the destination is empty.
    virtual void CopyPixels(int x, int y, TRect const* source,
                            std::shared_ptr<TTexture> destination) = 0;
    virtual void Clear() = 0;
    // Exposes the pixels for reading and writing; the pitch is in pixels.
    virtual bool Lock(TColor32** pixels, unsigned* pitch) = 0;
    virtual void Unlock() = 0;
    // Replaces the rectangle `rect` of the surface (in surface pixels, cut to the surface) with
    // rows of `pixels`, `pitch` pixels apart, starting with the rectangle's top-left pixel. The
    // rest of the surface is kept. This default goes through Lock and Unlock.
    virtual bool UpdateRect(TRect const& rect, TColor32 const* pixels, unsigned pitch);

    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    // Every change of the texels states kOpaqueTexels anew, and the alpha cover of the load goes
    // with it.
    void SetFlag(uint32_t flag, bool on) {
        mFlags = on ? (mFlags | flag) : (mFlags & ~flag);
        if (flag & kOpaqueTexels) mAlphaCover.reset();
    }
    // Where the image's texels are not wholly transparent, while they are as their load left
    // them; null when that is not known.
    TAlphaCover const* GetAlphaCover() const { return mAlphaCover.get(); }
    uint32_t GetFlags() const { return mFlags; }

    str mName;
    str mAlphaName;
    uint32_t mWidth = 0, mHeight = 0;
    uint32_t mSurfaceWidth = 0, mSurfaceHeight = 0;
    int32_t mOffsetX = 0, mOffsetY = 0;

protected:
    uint32_t mFlags = 0;
    std::unique_ptr<TAlphaCover> mAlphaCover;
};
