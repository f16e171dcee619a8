// Textures: a surface from the display back end, drawn as a quad through the renderer.
#include "graphics/texture.h"

#include <algorithm>
#include <cinttypes>

#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "graphics/displayhandler.h"
#include "foundation/platformbase.h"
#include "graphics/renderer.h"

// Wraps one surface of the display back end in each texture and shares textures through the asset
// registry. The look-up functions turn a name and its options into a handle, return the texture
// registered under it, or register a new one and load the file into its surface. Drawing turns a
// draw spec into four transformed vertices, drops the quad if it is culled and passes it to the
// renderer, which must be in its 2-D state. Copying pixels, in contrast, is refused while the
// renderer is drawing.
TTexture::TTexture() : mSurface(TDisplayHandler::GetInstance()->NewTextureData()) {}

// A texture not made from a file is registered under its address; its entry goes with it.
TTexture::~TTexture() {
    TAssetManager* registry = TAssetManager::GetInstance();
    // LoadFile names the surface once the image is decoded, so an empty name marks a texture that
    // did not get that far, such as one from Create. The name is read from the surface, so this
    // must come before the delete.
    if (mSurface && mSurface->mName.empty() && registry) registry->RemoveAsset(AddressHandle());
    delete mSurface;
}

// The whole address: two textures never share a handle, whatever the pointer width.
str TTexture::AddressHandle() const {
    return str::getFormatted("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(this));
}

QM_ASSET_CLASS_ID(TTexture)

void TTexture::Release() {
    if (mSurface) mSurface->Release();
}

void TTexture::Restore() {
    if (mSurface) mSurface->Restore();
}

std::shared_ptr<TTexture> TTexture::InternalGet(str const& handle) {
    TAssetManager* registry = TAssetManager::GetInstance();
    return registry ? AssetCast<TTexture>(registry->GetAsset(handle)) : nullptr;
}

std::shared_ptr<TTexture> TTexture::InternalNew(str& handle) {
    // Shared ownership from the start is required, since DrawSprite hands the renderer a pointer
    // from shared_from_this.
    auto texture = std::make_shared<TTexture>();
    if (handle.empty()) handle = texture->AddressHandle();
    if (TAssetManager* registry = TAssetManager::GetInstance()) registry->AddAsset(handle, texture);
    return texture;
}

// A failed load leaves an expired registry entry, which the next successful load replaces. It is
// not logged here: the caller knows whether the failure is expected (a fallback, a quiet look-up)
// and logs it when it is not.
std::shared_ptr<TTexture> TTexture::LoadNew(str handle, str const& file, char const* alpha, uint32_t setFlags,
                                            uint32_t clearFlags) {
    std::shared_ptr<TTexture> texture = InternalNew(handle);
    TTextureData* surface = texture->mSurface;
    // The flags must be in place before LoadFile, which reads them to settle alpha, surface shape
    // and size limit, and may change them through options in the file name.
    surface->SetFlag(setFlags, true);
    surface->SetFlag(clearFlags, false);
    if (surface->LoadFile(file.c_str(), alpha)) return texture;
    return nullptr;
}

std::shared_ptr<TTexture> TTexture::Get(str name, unsigned flags) {
    // The options become part of the handle, so variants of one file are registered apart: "a.png"
    // with flags 3 is "a.png:a:m:tex". When both force flags are given, alpha wins.
    bool alpha = flags & kGetForceAlpha, mipmap = flags & kGetMipmap;
    str handle = TTextureData::TextureHandle(name, alpha, mipmap, false);
    if (std::shared_ptr<TTexture> found = InternalGet(handle)) return found;
    uint32_t set = mipmap ? uint32_t(TTextureData::kMipmap) : 0u, clear = 0;
    if (alpha)
        set |= TTextureData::kAlpha;
    else if (flags & kGetForceOpaque)
        clear |= TTextureData::kAlpha;
    else
        set |= TTextureData::kAlphaFromImage;
    return LoadNew(handle, name, nullptr, set, clear);
}

std::shared_ptr<TTexture> TTexture::GetMerged(str colour, str alpha, unsigned flags) {
    bool mipmap = flags & kGetMipmap;
    str handle = TTextureData::TextureHandle(colour, alpha, mipmap, false);
    if (std::shared_ptr<TTexture> found = InternalGet(handle)) return found;
    // The alpha comes from the second file, so the flag is set outright instead of being left to
    // the colour image.
    uint32_t set = TTextureData::kAlpha | (mipmap ? uint32_t(TTextureData::kMipmap) : 0u);
    return LoadNew(handle, colour, alpha.c_str(), set, 0);
}

std::shared_ptr<TTexture> TTexture::GetSimple(str name) {
    // The ":s" in the handle keeps this texture apart from a drawable one of the same file, since
    // DrawSprite refuses simple textures.
    str handle = TTextureData::TextureHandle(name, false, false, true);
    if (std::shared_ptr<TTexture> found = InternalGet(handle)) return found;
    return LoadNew(handle, name, nullptr, TTextureData::kSimple | TTextureData::kAlphaFromImage, 0);
}

std::shared_ptr<TTexture> TTexture::Create(unsigned width, unsigned height, bool alpha) {
    // The empty handle makes InternalNew use the texture's address, so each call registers a
    // texture of its own.
    str handle;
    std::shared_ptr<TTexture> texture = InternalNew(handle);
    texture->mSurface->SetFlag(TTextureData::kAlpha, alpha);
    texture->mSurface->SetFlag(TTextureData::kRenderTarget, true);
    // On failure the last reference made here goes away, and the destructor takes the address
    // entry out of the registry.
    if (!texture->mSurface->CreateSurface(width, height, true)) return nullptr;
    return texture;
}

void TTexture::DrawSprite(float x, float y, float alpha, float scale, float angle, unsigned flags) {
    if (!mSurface || !TRenderer::GetInstance()->In2d()) return;
    TDrawSpec spec(TVec2(x, y), alpha, scale, flags);
    spec.mMatrix.Rotate(angle);
    DrawSprite(spec);
}

void TTexture::DrawSprite(TDrawSpec const& spec) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!mSurface || !renderer->In2d() || IsSimple()) return;
    TRect src = (spec.mFlags & TDrawSpec::kUseSource)
                    ? spec.mSource
                    : TRect(0, 0, int32_t(mSurface->mWidth), int32_t(mSurface->mHeight));
    float w = float(src.right - src.left), h = float(src.bottom - src.top);
    // Without a pivot the quad is centred on the spec's position: a 64 x 32 source starts at (-32,
    // -16).
    TVec2 origin = (spec.mFlags & TDrawSpec::kCentreIsPivot)
                       ? -spec.mCentre
                       : TVec2((src.left - src.right) * 0.5f, (src.top - src.bottom) * 0.5f);
    // The corners run round the edge, as the triangle fan needs; row by row order would fold the
    // quad over itself.
    TVec2 corners[4] = {origin, origin + TVec2(w, 0), origin + TVec2(w, h), origin + TVec2(0, h)};
    // Mirroring exchanges corner positions while the texture coordinates stay put, so the image
    // flips inside the same area, even with an off-centre pivot.
    if (spec.mFlags & TDrawSpec::kMirrorY) {
        std::swap(corners[0].y, corners[2].y);
        std::swap(corners[1].y, corners[3].y);
    }
    if (spec.mFlags & TDrawSpec::kMirrorX) {
        std::swap(corners[0].x, corners[1].x);
        std::swap(corners[2].x, corners[3].x);
    }
    float sw = float(mSurface->mSurfaceWidth), sh = float(mSurface->mSurfaceHeight);
    // Coordinates are fractions of the surface, which can be larger than the image: the right edge
    // of a 100 pixel image on a 128 pixel surface is 0.78125.
    TVec2 uv[2] = {TVec2(src.left / sw, src.top / sh), TVec2(src.right / sw, src.bottom / sh)};
    TTransformedLitVert verts[4];
    CreateVertsFromRect(TVec2(0, 0), verts, corners, uv, spec.mMatrix, spec.mAlpha, spec.mColor);
    // Culling comes before any renderer state is changed, so a dropped quad leaves the texture and
    // blend mode alone.
    if (IsCulled(verts)) return;
    renderer->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
    if (spec.mBlendMode != TDrawSpec::kKeepBlendMode)
        renderer->SetBlendMode(TRenderer::EBlendMode(spec.mBlendMode));
    renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
}

// With "softwaretextureculling" on, a quad wholly outside the clipping rectangle is dropped.
bool TTexture::IsCulled(TTransformedLitVert const* verts) const {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->IsSoftwareCullingOn()) return false;
    TRect clip = renderer->GetClippingRectangle();
    // A clipping rectangle without width culls nothing.
    if (clip.right <= clip.left) return false;
    TRect viewport;
    renderer->GetViewport(&viewport);
    // Moves the rectangle to the viewport's origin for the comparison with the vertices: a clip
    // edge at 100 with the viewport at 40 becomes 60.
    clip.Offset(-viewport.left, -viewport.top);
    float left = verts[0].pos.x, right = left, top = verts[0].pos.y, bottom = top;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, verts[i].pos.x);
        right = std::max(right, verts[i].pos.x);
        top = std::min(top, verts[i].pos.y);
        bottom = std::max(bottom, verts[i].pos.y);
    }
    // The test uses the quad's bounding box, so a rotated quad near a corner may be kept though it
    // lies outside. Touching edges count as inside.
    return left > clip.right || clip.left > right || top > clip.bottom || clip.top > bottom;
}

void TTexture::CopyPixels(int x, int y, TRect const* source, std::shared_ptr<TTexture> destination) {
    if (!mSurface || TRenderer::GetInstance()->InDraw()) return;
    if (!source) {
        mSurface->CopyPixels(x, y, nullptr, destination);
        return;
    }
    // Limits the source to the image, not the surface, so padding beyond the image is not
    // requested.
    TRect limited(std::max(source->left, 0), std::max(source->top, 0),
                  std::min(source->right, int32_t(mSurface->mWidth)),
                  std::min(source->bottom, int32_t(mSurface->mHeight)));
    mSurface->CopyPixels(x, y, &limited, destination);
}

unsigned TTexture::GetWidth() const { return mSurface ? mSurface->mWidth : 0; }
unsigned TTexture::GetHeight() const { return mSurface ? mSurface->mHeight : 0; }

bool TTexture::Lock(TColor32** pixels, unsigned* pitch) {
    return mSurface && mSurface->Lock(pixels, pitch);
}

void TTexture::Unlock() {
    if (mSurface) mSurface->Unlock();
}

bool TTexture::UpdateRect(TRect const& rect, TColor32 const* pixels, unsigned pitch) {
    return mSurface && mSurface->UpdateRect(rect, pixels, pitch);
}

bool TTexture::IsSimple() const { return mSurface && mSurface->HasFlag(TTextureData::kSimple); }
bool TTexture::HasAlpha() const { return mSurface && mSurface->HasFlag(TTextureData::kAlpha); }

// Without an alpha file the name ends in the dot, as in "a.png.".
str TTexture::GetName() const { return mSurface ? mSurface->mName + "." + mSurface->mAlphaName : str("."); }

TPoint TTexture::GetInternalSize() const {
    if (!mSurface) return TPoint();
    // Adding 1 and clearing the low bit restores the pixel lost when LoadFile halved an odd
    // margin: width 101 with offset 13 gives 127, then 128.
    int32_t x = (int32_t(mSurface->mWidth) + 2 * mSurface->mOffsetX + 1) & ~1;
    int32_t y = (int32_t(mSurface->mHeight) + 2 * mSurface->mOffsetY + 1) & ~1;
    return TPoint(x, y);
}
