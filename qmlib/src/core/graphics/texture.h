// TTexture: an image the renderer can draw, always passed around as a shared pointer. It holds
// one surface (TTextureData) made by the display back end and draws itself as a textured quad
// placed by a TDrawSpec.
#pragma once

#include <memory>

#include "graphics/asset.h"
#include "graphics/drawspec.h"
#include "graphics/texturedata.h"
#include "graphics/vertexset.h"

class TTexture : public TAsset {
public:
    TTexture();
    ~TTexture() override;

    static int ClassId();
    char const* GetTypeName() const override { return "TTexture"; }
    bool IsKindOf(int id) const override { return id == ClassId() || id == TAsset::ClassId(); }
    void Release() override;
    void Restore() override;

    enum EGetFlags : unsigned { kGetMipmap = 1, kGetForceAlpha = 2, kGetForceOpaque = 4 };

    // The texture for one image file, from the registry or loaded now; empty when it cannot be
    // loaded. Without kGetForceAlpha or kGetForceOpaque the alpha channel follows the image.
    static std::shared_ptr<TTexture> Get(str name, unsigned flags);
    // Colour from one file, alpha from the red channel of another; flag 1 mipmaps.
    static std::shared_ptr<TTexture> GetMerged(str colour, str alpha, unsigned flags);
    // A texture that is never drawn as a sprite (read through Lock), alpha from the image.
    static std::shared_ptr<TTexture> GetSimple(str name);
    // A new blank texture to draw into, cleared; empty when the surface cannot be made. It does
    // not depend on the renderer's state.
    static std::shared_ptr<TTexture> Create(unsigned width, unsigned height, bool alpha);
    // The texture registered under the handle, or empty.
    static std::shared_ptr<TTexture> InternalGet(str const& handle);
    // A new texture registered under the handle; an empty handle first becomes the texture's
    // own address handle ("<hex address>:tex:r").
    static std::shared_ptr<TTexture> InternalNew(str& handle);

    virtual void DrawSprite(float x, float y, float alpha, float scale, float angle, unsigned flags);
    virtual void DrawSprite(TDrawSpec const& spec);
    virtual void CopyPixels(int x, int y, TRect const* source, std::shared_ptr<TTexture> destination);
    virtual unsigned GetWidth() const;
    virtual unsigned GetHeight() const;

    bool Lock(TColor32** pixels, unsigned* pitch);
    void Unlock();
    // Replaces a rectangle of the surface from rows in main memory (see TTextureData::UpdateRect).
    bool UpdateRect(TRect const& rect, TColor32 const* pixels, unsigned pitch);
    bool IsSimple() const;
    bool HasAlpha() const;
    // The padded size of the image on its surface.
    TPoint GetInternalSize() const;
    // The surface's name, ".", and its alpha name.
    str GetName() const;
    void MarkMemoryUsed() {}

    TTextureData* GetTextureData() const { return mSurface; }

private:
    bool IsCulled(TTransformedLitVert const* verts) const;
    str AddressHandle() const;
    static std::shared_ptr<TTexture> LoadNew(str handle, str const& file, char const* alpha, uint32_t setFlags,
                                             uint32_t clearFlags);

    TTextureData* mSurface = nullptr;  // owned
};
