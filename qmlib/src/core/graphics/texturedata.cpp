// Texture surfaces: registry handles and loading an image file (with options, a missing
// extension, a separate or automatic alpha image) into the surface, and replacing a rectangle of
// it through Lock and Unlock.
#include "graphics/texturedata.h"

#include <algorithm>

#include "files/file.h"
#include "graphics/imagedecoders.h"
#include "graphics/imageprefetch.h"
#include "foundation/platformbase.h"
#include "graphics/renderer.h"

namespace {

// Builds registry handles and turns image files into filled surfaces. LoadFile strips the options
// from the name into flags, calls itself with likely extensions when a file is missing, decodes
// the colour image, merges in a separate alpha image and then creates and fills the surface. The
// flags gathered on the way stay set through the nested calls and decide alpha, shape and the size
// limit. UpdateRect later overwrites part of a surface, clipped to its edges.
constexpr unsigned kMaxSurfaceSide = 1024;

bool Contains(str const& text, char const* part) { return text.find(str(part)) != str::npos; }

// Gives 1 for 0, 128 for 100 and 128 for 128. The upper limit stops the shift before it would wrap
// to 0 and loop for ever.
unsigned NextPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

char const* OrNull(str const& s) { return s.empty() ? nullptr : s.c_str(); }

// A decoded image and the release function of the decoder that made it.
struct TDecodedImage {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, side = 0, hasAlpha = 0;
    void (*release)(unsigned char*) = nullptr;

    TDecodedImage() = default;
    TDecodedImage(TDecodedImage const&) = delete;
    TDecodedImage& operator=(TDecodedImage const&) = delete;
    // Frees the buffer with the decoder's own function, so a Decode function must set release
    // before it can leave pixels here.
    ~TDecodedImage() {
        if (pixels) release(pixels);
    }
};

bool DecodePng(char const* file, TDecodedImage& image) {
    unsigned long background = 0;
    image.release = EzPngFreeImage;
    TPrefetchedImage prefetched;
    // A prefetched image passes its buffer to this one, which frees it with EzPngFreeImage; the
    // file is then not decoded again.
    if (TImagePrefetch::Take(file, prefetched)) {
        image.pixels = prefetched.pixels;
        image.width = prefetched.width;
        image.height = prefetched.height;
        image.side = prefetched.side;
        image.hasAlpha = prefetched.hasAlpha;
        return true;
    }
    return EzPngLoadImage(file, &image.pixels, &image.width, &image.height, &image.side, &background,
                          &image.hasAlpha);
}

bool DecodeJpeg(char const* file, TDecodedImage& image) {
    image.release = EzJpegFreeImage;
    return EzJpegLoadImage(file, &image.pixels, &image.width, &image.height, &image.side);
}

bool DecodeJp2(char const* file, TDecodedImage& image) {
    image.release = EzJp2FreeImage;
    return EzJp2LoadImage(file, &image.pixels, &image.width, &image.height, &image.side, &image.hasAlpha);
}

// The alpha image's red byte becomes the colour image's alpha byte, when the buffers match.
void MergeAlpha(TDecodedImage& colour, TDecodedImage const& alpha) {
    // Buffers are squares of side x side pixels, so equal sides mean equal layouts. Otherwise the
    // colour image keeps its own alpha.
    if (alpha.side != colour.side) return;
    size_t count = size_t(colour.side) * colour.side;
    for (size_t i = 0; i < count; ++i) colour.pixels[i * 4 + 3] = alpha.pixels[i * 4 + 2];
}

// Every pixel of the image's width x height has alpha 255.
bool IsOpaque(TDecodedImage const& image) {
    for (int y = 0; y < image.height; ++y) {
        // Rows are a full side apart, but just the image's width is checked, so padding does not
        // affect the answer.
        unsigned char const* row = image.pixels + size_t(y) * size_t(image.side) * 4;
        for (int x = 0; x < image.width; ++x)
            if (row[size_t(x) * 4 + 3] != 255) return false;
    }
    return true;
}

}  // namespace

str TTextureData::TextureHandle(str name, bool alpha, bool mipmap, bool simple) {
    // Both slash styles give one handle: "ui\a.png" with mipmaps becomes "ui/a.png:m:tex".
    name.replace("\\", "/", str::kReplaceAll);
    if (alpha) name += ":a";
    if (mipmap) name += ":m";
    if (simple) name += ":s";
    return name + ":tex";
}

str TTextureData::TextureHandle(str const& colour, str const& alpha, bool mipmap, bool simple) {
    str handle = colour + ":" + alpha;
    if (mipmap) handle += ":m";
    if (simple) handle += ":s";
    return handle + ":tex";
}

bool TTextureData::LoadFile(char const* file, char const* alpha) {
    str fileName = file ? file : "";
    str alphaName = alpha ? alpha : "";
    bool wantAlpha = !alphaName.empty();

    str plain = fileName, options;
    unsigned question = fileName.find('?', str::kFindBackwards);
    if (question != str::npos) {
        // The options keep their '?', so they can be put back after an extension: "arrow?mipmap"
        // is tried as "arrow.png?mipmap".
        options = fileName.substr(question);
        plain = fileName.substr(0, int(question));
        if (Contains(options, "slow")) mFlags |= kSimple | kSoftware;
        if (Contains(options, "simple")) mFlags |= kSimple;
        // Clearing kAlphaFromImage keeps the decoded image from overruling the forced alpha below.
        if (Contains(options, "alpha")) mFlags = (mFlags | kAlpha) & ~kAlphaFromImage;
        if (Contains(options, "mipmap")) mFlags |= kMipmap;
    }

    if (!TFile::Exists(plain)) {
        // A name that already has an extension is not extended again, which also ends the
        // recursion after one level.
        if (Contains(plain, ".png") || Contains(plain, ".jpg") || Contains(plain, ".jp2")) return false;
        for (char const* extension : {".png", ".jpg", ".jp2"})
            if (LoadFile((plain + extension + options).c_str(), OrNull(alphaName))) return true;
        return false;
    }
    if (wantAlpha && !TFile::Exists(alphaName)) {
        if (Contains(alphaName, ".png") || Contains(alphaName, ".jpg")) return false;
        // The options need not be passed on, because their flags are already set.
        return LoadFile(plain.c_str(), (alphaName + ".jpg").c_str()) ||
               LoadFile(plain.c_str(), (alphaName + ".png").c_str());
    }

    TDecodedImage colour;
    if (Contains(plain, ".png")) {
        if (!DecodePng(plain.c_str(), colour)) return false;
        if (HasFlag(kAlphaFromImage)) SetFlag(kAlpha, colour.hasAlpha != 0);
    } else if (Contains(plain, ".jpg")) {
        // "a.jpg" looks for "a.mask.png". When the setting is on and the file exists, it replaces
        // any alpha file the caller named.
        str mask = plain.substr(0, int(plain.find(str(".jpg"), str::kFindBackwards))) + ".mask.png";
        if (TPlatformBase::GetConfig(TPlatformBase::kAutoMergeMask, "").to_int() != 0 && TFile::Exists(mask)) {
            mFlags = (mFlags | kAlpha) & ~kAlphaFromImage;
            alphaName = mask;
            wantAlpha = true;
        }
        if (!DecodeJpeg(plain.c_str(), colour)) return false;
    } else if (Contains(plain, ".jp2")) {
        if (!DecodeJp2(plain.c_str(), colour)) return false;
        if (HasFlag(kAlphaFromImage)) SetFlag(kAlpha, colour.hasAlpha != 0);
    } else {
        return false;
    }

    TDecodedImage alphaImage;
    if (wantAlpha) {
        bool decoded = true;
        if (Contains(alphaName, ".png"))
            decoded = DecodePng(alphaName.c_str(), alphaImage);
        else if (Contains(alphaName, ".jpg"))
            decoded = DecodeJpeg(alphaName.c_str(), alphaImage);
        if (!decoded) return false;
        // An alpha file of another type is not decoded and leaves no pixels, so the colour image
        // stays as it is.
        if (alphaImage.pixels) MergeAlpha(colour, alphaImage);
    }

    unsigned side = unsigned(colour.side);
    bool square = !HasFlag(kSimple) && TRenderer::GetInstance()->GetTextureSquareFlag();
    // Unless a square is required, the height shrinks to the next power of two: a 256 x 40 image
    // gets a 256 x 64 surface.
    unsigned surfaceHeight = square ? side : NextPowerOfTwo(unsigned(colour.height));
    if ((side > kMaxSurfaceSide || surfaceHeight > kMaxSurfaceSide) && !HasFlag(kSoftware)) return false;

    mName = fileName;
    mAlphaName = alphaName;
    bool created = CreateSurface(side, surfaceHeight, false);
    // Half the spare space on each axis, rounded down: 100 pixels on a side of 128 give 14.
    mOffsetX = int32_t((side - unsigned(colour.width)) / 2);
    mOffsetY = int32_t((int64_t(surfaceHeight) - colour.height) / 2);
    mWidth = uint32_t(colour.width);
    mHeight = uint32_t(colour.height);
    if (!created || !FillSurface(side, surfaceHeight, reinterpret_cast<TColor32*>(colour.pixels))) return false;
    // This looks at the pixels after the merge, so a separate alpha image counts. An image that
    // proves opaque gets no alpha cover.
    SetFlag(kOpaqueTexels, IsOpaque(colour));
    if (HasFlag(kAlpha) && !HasFlag(kOpaqueTexels) && !HasFlag(kMipmap) && !HasFlag(kSoftware))
        mAlphaCover = std::make_unique<TAlphaCover>(colour.pixels, mWidth, mHeight, side);
    return true;
}

bool TTextureData::UpdateRect(TRect const& rect, TColor32 const* pixels, unsigned pitch) {
    TRect inside;
    inside.Intersect(rect, TRect(0, 0, int32_t(mSurfaceWidth), int32_t(mSurfaceHeight)));
    // Nothing to copy counts as success, and the surface is not locked.
    if (inside.IsEmpty()) return true;
    TColor32* surface = nullptr;
    unsigned surfacePitch = 0;
    if (!Lock(&surface, &surfacePitch)) return false;
    // Skips the source pixels that were clipped away: a rectangle starting at (-2, -1) begins one
    // row down and two pixels in. The pitch counts pixels, and rows are copied singly because
    // source and surface may differ in it.
    TColor32 const* from = pixels + size_t(inside.top - rect.top) * pitch + size_t(inside.left - rect.left);
    for (int32_t y = inside.top; y < inside.bottom; ++y, from += pitch)
        std::copy_n(from, inside.Width(), surface + size_t(y) * surfacePitch + size_t(inside.left));
    Unlock();
    return true;
}
