// Animated textures: finding, reading and drawing animations.
#include "animation/animatedtexture.h"

#include <cstring>

#include "animation/animationfile.h"
#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "files/file.h"

// Finds or builds an animation, shares it through the asset registry, and draws one frame as a
// rectangle of a single sheet image. Get first looks for the handle; on a miss it registers a new
// object, parses the file and then loads the sheet, in that order because the image name, mask
// name and folder come from parsing. Drawing and measuring go through CurrentFrame, and drawing
// ends in TTexture::DrawSprite with the frame as source rectangle. The current frame is part of
// the shared object, so one holder's SetCurrentFrame changes what the others draw and measure.
QM_ASSET_CLASS_ID(TAnimatedTexture)

TMat3 TAnimFrame::GetMatrix() const {
    float const* t = mTransform;
    return TMat3(t[0], t[1], 0, t[2], t[3], 0, t[4], t[5], 1);
}

TAnimatedTexture::TAnimatedTexture() : mData(new TAnimatedTextureData) {}

TAnimatedTexture::~TAnimatedTexture() { delete mData; }

str TAnimatedTexture::GetHandle(str const& file, str const& image, str const& mask) {
    // The handle uses the names as they were passed, not as resolved: "walk" without image or mask
    // gives "walk::", while "walk.xml" gives a different handle and so a second object.
    return file + ":" + image + ":" + mask;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::InternalGet(str const& handle) {
    TAssetManager* registry = TAssetManager::GetInstance();
    return registry ? AssetCast<TAnimatedTexture>(registry->GetAsset(handle)) : nullptr;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::InternalNew(str const& file, str const& image,
                                                                str const& mask) {
    auto animation = std::make_shared<TAnimatedTexture>();
    animation->mData->mFile = file;
    // Without a registry the animation is still created and returned, but later calls cannot find
    // it.
    if (TAssetManager* registry = TAssetManager::GetInstance())
        registry->AddAsset(GetHandle(file, image, mask), animation);
    return animation;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(str file, str image, str mask) {
    if (auto found = InternalGet(GetHandle(file, image, mask))) return found;
    std::shared_ptr<TAnimatedTexture> animation = InternalNew(file, image, mask);
    if (!animation->ParseAnimation(image, mask)) return nullptr;
    if (!animation->LoadTextures()) return nullptr;
    animation->MarkMemoryUsed();
    return animation;
}

bool TAnimatedTexture::ParseAnimation(str const& image, str const& mask) {
    str const& file = mData->mFile;
    str name = file;
    // The name is tried as given, then with ".xml", then with ".anm", so the XML file wins when
    // both exist.
    if (!TFile::Exists(name)) {
        name = file + ".xml";
        if (!TFile::Exists(name)) name = file + ".anm";
        if (!TFile::Exists(name)) return false;
    }
    bool read;
    // The extension is searched for anywhere in the name, ignoring case, and ".xml" is tested
    // first. An existing file with neither in its name is refused.
    if (name.find(".xml", str::kFindNoCase) != str::npos)
        read = ParseFromXML(name);
    else if (name.find(".anm", str::kFindNoCase) != str::npos)
        read = ParseFromANM(name);
    else
        return false;
    if (!read) return false;
    // Cuts the name back to its last slash and keeps the slash, so LoadTextures can put the folder
    // straight before an image name: "anim/walk" gives "anim/". A name without a slash gives an
    // empty folder.
    str folder = file;
    while (!folder.empty() && folder[folder.length() - 1] != '/' && folder[folder.length() - 1] != '\\')
        folder.erase(folder.length() - 1, 1);
    mData->mFolder = folder;
    // The caller's names must be set after reading, because the readers store the file's own image
    // and mask names in the same fields.
    if (!image.empty()) mData->mImage = image;
    if (!mask.empty()) mData->mMask = mask;
    return true;
}

bool TAnimatedTexture::ParseFromXML(str const& path) { return TAnimationFile::ReadXml(path, *mData); }

bool TAnimatedTexture::ParseFromANM(str const& path) { return TAnimationFile::ReadAnm(path, *mData); }

void TAnimatedTexture::SetDefaultScript() { mData->mScript = TAnimationFile::DefaultScript(mData->mFrameCount); }

// Surface flag 2: the sheet keeps per-pixel alpha; flag 4 (alpha decided by the image) is off.
bool TAnimatedTexture::LoadTextures() {
    TTextureData* surface = GetTextureData();
    if (!surface) return false;
    surface->SetFlag(TTextureData::kAlpha, true);
    surface->SetFlag(TTextureData::kAlphaFromImage, false);
    str const& folder = mData->mFolder;
    // Looks beside the animation file first, then takes the names as complete paths. Image and
    // mask switch together, so a sheet in the folder is not paired with a mask from elsewhere.
    if (mData->mMask.empty()) return LoadSheet(folder + mData->mImage, "") || LoadSheet(mData->mImage, "");
    return LoadSheet(folder + mData->mImage, folder + mData->mMask) || LoadSheet(mData->mImage, mData->mMask);
}

bool TAnimatedTexture::LoadSheet(str const& image, str const& mask) {
    return GetTextureData()->LoadFile(image.c_str(), mask.empty() ? nullptr : mask.c_str());
}

void TAnimatedTexture::SetCurrentFrame(int32_t frame) {
    // -1 is allowed and means that no frame shows; a number out of range leaves the current frame
    // as it was.
    if (frame >= -1 && frame < mData->mFrameCount) mData->mCurrentFrame = frame;
}

int32_t TAnimatedTexture::GetFrameByName(str const& name) const {
    // The comparison is case-sensitive, and the first of several frames with the same name is
    // returned.
    for (int32_t i = 0; i < mData->mFrameCount; ++i)
        if (strcmp(mData->mFrames[size_t(i)].mName.c_str(), name.c_str()) == 0) return i;
    return -1;
}

TRect TAnimatedTexture::GetFrameRect(int32_t frame) const {
    if (frame < 0 || frame >= mData->mFrameCount) return TRect();
    TAnimFrame const& f = mData->mFrames[size_t(frame)];
    return TRect(f.mX, f.mY, f.mX + f.mW, f.mY + f.mH);
}

TRect TAnimatedTexture::GetBoundingBox(int32_t frame) const {
    if (frame < 0 || frame >= mData->mFrameCount) return TRect();
    TAnimFrame const& f = mData->mFrames[size_t(frame)];
    // The rectangle is relative to the registration point: a 40 by 20 frame registered at (10, 5)
    // gives (-10, -5, 30, 15).
    return TRect(-f.mRegX, -f.mRegY, f.mW - f.mRegX, f.mH - f.mRegY);
}

TPoint TAnimatedTexture::GetRegistrationPoint(int32_t frame) const {
    TAnimFrame const& f = mData->mFrames[size_t(frame)];
    return TPoint(f.mRegX, f.mRegY);
}

TAnimFrame const* TAnimatedTexture::CurrentFrame() const {
    int32_t frame = mData->mCurrentFrame;
    // Needed even though SetCurrentFrame checks its range: the current frame starts at 0, which
    // does not exist in an animation without frames.
    if (frame < 0 || frame >= mData->mFrameCount) return nullptr;
    return &mData->mFrames[size_t(frame)];
}

unsigned TAnimatedTexture::GetWidth() const {
    TAnimFrame const* frame = CurrentFrame();
    return frame ? unsigned(frame->mW) : 0;
}

unsigned TAnimatedTexture::GetHeight() const {
    TAnimFrame const* frame = CurrentFrame();
    return frame ? unsigned(frame->mH) : 0;
}

void TAnimatedTexture::DrawSprite(TDrawSpec const& spec) {
    TAnimFrame const* frame = CurrentFrame();
    if (!frame) return;
    TDrawSpec copy(spec);
    // A pivot set by the caller is kept. Otherwise the registration point becomes the pivot,
    // counted from the opposite edge when mirrored: width 40 and mRegX 10 give 30, the same spot
    // of the picture.
    if (!(copy.mFlags & TDrawSpec::kCentreIsPivot)) {
        copy.mFlags |= TDrawSpec::kCentreIsPivot;
        copy.mCentre = TVec2(float(frame->mRegX), float(frame->mRegY));
        if (copy.mFlags & TDrawSpec::kMirrorX) copy.mCentre.x = float(GetWidth()) - float(frame->mRegX);
        if (copy.mFlags & TDrawSpec::kMirrorY) copy.mCentre.y = float(GetHeight()) - float(frame->mRegY);
    }
    if (frame->HasTransform()) copy.mMatrix = frame->GetMatrix() * spec.mMatrix;
    if (frame->mW == 0) return;
    TRect frameRect(frame->mX, frame->mY, frame->mX + frame->mW, frame->mY + frame->mH);
    // The caller's source is relative to the frame, so it is moved onto the sheet and clipped to
    // keep neighbouring frames out. For a 40 by 20 frame at (100, 0), source (30, 0, 60, 20) moves
    // to (130, 0, 160, 20) and is clipped to (130, 0, 140, 20).
    if (copy.mFlags & TDrawSpec::kUseSource) {
        TRect moved = copy.mSource;
        moved.Offset(frame->mX, frame->mY);
        copy.mSource.Intersect(moved, frameRect);
    } else {
        copy.mFlags |= TDrawSpec::kUseSource;
        copy.mSource = frameRect;
    }
    copy.mAlpha *= frame->mAlpha;
    TTexture::DrawSprite(copy);
}

void TAnimatedTexture::DrawSprite(float x, float y, float alpha, float scale, float angle, unsigned flags) {
    TDrawSpec spec;
    if (scale != 1.0f) spec.mMatrix.Scale(scale);
    // Row 2 holds the position. It is written after scaling, so the scale does not change x and y.
    spec.mMatrix[2] = TVec3(x, y, 1);
    spec.mMatrix.Rotate(angle);
    spec.mAlpha = alpha;
    spec.mFlags = flags;
    DrawSprite(spec);
}
