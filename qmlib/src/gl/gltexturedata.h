// TGLTextureData: the OpenGL texture surface. An OpenGL 2-D texture with power-of-two sides
// (square when the back end allows only square textures), or a block of pixels in main memory
// for software surfaces. Pixels move as GL_BGRA / GL_UNSIGNED_INT_8_8_8_8_REV, the TColor32
// layout. A clear is the GL's own texture clear where the context has one (else, as a fill
// always does, it goes into the back end's scratch framebuffer and is copied from there). The lock
// buffer, once made, lives as long as the surface.
#pragma once

#include <cstdint>

#include "graphics/texturedata.h"

class TGLTextureData : public TTextureData {
public:
    static constexpr uint32_t kNoTexture = 0xffffffffu;

    TGLTextureData() = default;
    ~TGLTextureData() override;

    void Release() override {}
    void Restore() override {}
    bool FillSurface(unsigned width, unsigned height, TColor32* pixels) override;
    bool CreateSurface(unsigned width, unsigned height, bool clear) override;
    void CopyPixels(int x, int y, TRect const* source, std::shared_ptr<TTexture> destination) override;
    void Clear() override;
    bool Lock(TColor32** pixels, unsigned* pitch) override;
    void Unlock() override;
    bool UpdateRect(TRect const& rect, TColor32 const* pixels, unsigned pitch) override;

    // Fills (x1, y1)-(x2, y2), right and bottom exclusive, with the colour written as is.
    void FillRect(int x1, int y1, int x2, int y2, TColor const& colour, bool avoid);
    // Turns the magenta colour key into transparency, once.
    void ProcessColor();

    uint32_t GetTextureName() const { return mTextureName; }
    bool IsSoftware() const { return mSoftwarePixels != nullptr; }

    // An OpenGL surface drawn as a quad at one texel per pixel, to the current target or into
    // the scratch framebuffer.
    void Draw(int x, int y, TRect const* source, bool toScreen);

private:
    void DrawSFB(int x, int y, TRect const& source);
    void DrawSV(int x, int y, TRect const& source, std::shared_ptr<TTexture> destination);
    void DrawVV(int x, int y, TRect const& source, std::shared_ptr<TTexture> destination);
    TRect WithinPixelBlock(TRect const& source) const;

    uint32_t mTextureName = kNoTexture;
    TColor32* mLockBuffer = nullptr;      // owned
    TColor32* mSoftwarePixels = nullptr;  // owned
    bool mColorProcessed = false;
};
