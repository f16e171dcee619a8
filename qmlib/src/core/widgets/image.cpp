// The picture widget: texture loading from a description, sizing and drawing.
#include "widgets/image.h"

#include "foundation/debug.h"
#include "graphics/drawspec.h"
#include "foundation/platformbase.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;

// Rounds to the nearest whole pixel by adding a half and cutting the fraction off, so 74.4 gives
// 74 and 74.5 gives 75. This holds for sizes of zero or more.
unsigned RoundToPixels(float v) { return unsigned(int(v + 0.5f)); }

void InvalidateScreen() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
}

}  // namespace

QM_IMPLEMENT_WINDOW_CLASS(TImage, TWindow)

TImage::TImage(bool cached) {
    if (cached) AddFlagBits(kCachedLayer);
    // A picture starts out as opaque; Init clears the flag when the description asks for alpha,
    // and SetAlpha works it out anew at every call.
    SetFlags(GetFlags() | kOpaque);
}

void TImage::SetTexture(std::shared_ptr<TTexture> texture, float scale) {
    mTexture = std::move(texture);
    mScale = scale;
    SizeToTexture();
    InvalidateScreen();
}

// The window takes the scaled size of the texture, with the sides swapped for a turned picture: a
// 100 x 50 texture at scale 1.5 gives 150 x 75, or 75 x 150 when turned. Without a texture the
// window keeps the size it has.
void TImage::SizeToTexture() {
    if (!mTexture) return;
    float w = float(mTexture->GetWidth()) * mScale;
    float h = float(mTexture->GetHeight()) * mScale;
    if (mRotated) std::swap(w, h);
    SetWindowSize(RoundToPixels(w), RoundToPixels(h));
}

void TImage::SetRotate(bool rotate) {
    if (rotate == mRotated) return;
    mRotated = rotate;
    SizeToTexture();
    InvalidateScreen();
}

void TImage::SetAlpha(float alpha) {
    mAlpha = alpha;
    // The opaque flag needs full alpha and a texture without an alpha channel; with no texture the
    // picture does not count as opaque.
    bool opaque = alpha == 1.0f && mTexture && !mTexture->HasAlpha();
    SetFlags(opaque ? GetFlags() | kOpaque : GetFlags() & ~uint32_t(kOpaque));
    InvalidateScreen();
}

void TImage::SetDrawFlags(unsigned flags) {
    mDrawFlags = flags;
    InvalidateScreen();
}

void TImage::Draw() {
    if (!mTexture) return;
    TRenderer* renderer = TRenderer::GetInstance();
    // Begin2d tells whether this call opened the 2D section. Only then may End2d close it below,
    // or the section of an outer caller would end too early.
    bool began = renderer->Begin2d();
    TDrawSpec spec;
    if (mScale != 1.0f) spec.mMatrix.Scale(mScale);
    spec.mAlpha = mAlpha;
    spec.mFlags = mDrawFlags | TDrawSpec::kCentreIsPivot;
    spec.mBlendMode = TDrawSpec::kKeepBlendMode;
    if (mRotated) {
        // The pivot is the bottom-left corner of the picture in unscaled texture pixels, since the
        // matrix already carries the scale.
        spec.mCentre = TVec2(0.0f, float(mTexture->GetHeight()));
        spec.mMatrix.Rotate(kQuarterTurn);
    }
    mTexture->DrawSprite(spec);
    if (began) renderer->End2d();
}

// The scale that fits the texture to the display: the height's when that enlarges, else the
// width's. Without a known display size the texture keeps its own size.
float TImage::AutoScale(TTexture const& texture) {
    // The zeros stand for an unknown display size and remain if there is no platform object to
    // ask.
    unsigned dw = 0, dh = 0;
    bool fullscreen = false;
    if (TPlatformBase* platform = TPlatformBase::GetInstance()) platform->GetDisplay(&dw, &dh, &fullscreen);
    if (dw == 0 || dh == 0) {
        WriteDbg("TImage: no display size to scale \"%s\" to", texture.GetName().c_str());
        return 1.0f;
    }
    return FitScale(dw, dh, texture.GetWidth(), texture.GetHeight());
}

// A 640 x 480 texture on a 1280 x 720 display gives sy = 1.5, which enlarges and is used. A 1600 x
// 900 texture on 800 x 600 gives sy = 0.67, so sx = 0.5 is used. A side of zero counts as factor 1
// and is never divided by.
float TImage::FitScale(unsigned displayWidth, unsigned displayHeight, unsigned width, unsigned height) {
    float sx = width ? float(displayWidth) / float(width) : 1.0f;
    float sy = height ? float(displayHeight) / float(height) : 1.0f;
    return (height != 0 && sy > 1.0f) ? sy : sx;
}

void TImage::Init(TWindowStyle& style) {
    str image = style.GetString("image", "");
    str mask = style.GetString("mask", "");
    float scale = float(style.GetNumber("scale", 1.0));
    bool alpha = style.GetBool("alpha", false);
    bool mipmap = style.GetBool("mipmap", false);
    mDrawFlags = (style.GetBool("hflip", false) ? kMirrorHorizontal : 0u) |
                 (style.GetBool("vflip", false) ? kMirrorVertical : 0u);
    mRotated = style.GetBool("rotate", false);

    unsigned flags = 0;
    if (alpha) {
        SetFlags(GetFlags() & ~uint32_t(kOpaque));
        flags |= TTexture::kGetForceAlpha;
    }
    if (mipmap) flags |= TTexture::kGetMipmap;

    std::shared_ptr<TTexture> texture;
    if (!image.empty() && !mask.empty()) {
        texture = TTexture::GetMerged(image, mask, flags);
    } else if (!image.empty()) {
        texture = TTexture::Get(image, flags);
    }
    if (!texture && !image.empty()) WriteDbg("TImage: image \"%s\" could not be loaded", image.c_str());

    // The display decides only while the scale is 1, so any other scale in the description wins
    // over "autoscale".
    if (texture && scale == 1.0f && style.GetBool("autoscale", false)) scale = AutoScale(*texture);
    SetTexture(texture, scale);
    // The base class comes last: SetTexture has already sized the window to the picture, and a
    // size in the description can then replace that one.
    TWindow::Init(style);
}
