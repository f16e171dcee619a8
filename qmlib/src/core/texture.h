// TTexture: an image the renderer can draw, always passed around as a shared pointer. It holds
// one surface (TTextureData) made by the display back end and draws itself as a textured quad
// placed by a TDrawSpec.
#pragma once

#include <memory>

#include "asset.h"
#include "drawspec.h"
#include "texturedata.h"
#include "vertexset.h"

class TTexture : public TAsset {
public:
    TTexture();
    ~TTexture() override;

    static int ClassId();
    char const* GetTypeName() const override { return "TTexture"; }
    bool IsKindOf(int id) const override { return id == ClassId() || id == TAsset::ClassId(); }
    void Release() override;
    void Restore() override;

    // A new blank texture to draw into, cleared; empty when the surface cannot be made.
    static std::shared_ptr<TTexture> Create(unsigned width, unsigned height, bool alpha);

    virtual void DrawSprite(float x, float y, float alpha, float scale, float angle, unsigned flags);
    virtual void DrawSprite(TDrawSpec const& spec);
    virtual void CopyPixels(int x, int y, TRect const* source, std::shared_ptr<TTexture> destination);
    virtual unsigned GetWidth() const;
    virtual unsigned GetHeight() const;

    bool Lock(TColor32** pixels, unsigned* pitch);
    void Unlock();
    bool IsSimple() const;
    bool HasAlpha() const;
    // The padded size of the image on its surface.
    TPoint GetInternalSize() const;

    TTextureData* GetTextureData() const { return mSurface; }

private:
    bool IsCulled(TTransformedLitVert const* verts) const;

    TTextureData* mSurface = nullptr;  // owned
};
