// TAnimatedTexture: a texture holding an animation: one sheet image with every frame, a list of
// named frames (a rectangle of the sheet with a registration point, optional transform, alpha and
// anchor points) and the Lua script that plays them. It draws and measures the current frame.
// Animations are read from XML or binary ".anm" files and shared through the asset registry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/str.h"
#include "graphics/texture.h"
#include "foundation/vecmath.h"

struct TAnimAnchor {
    str mName;
    int32_t mX = 0, mY = 0;
};

struct TAnimFrame {
    static constexpr float kNoTransform = -10000000.0f;

    bool HasTransform() const { return mTransform[0] != kNoTransform; }
    // Rows (a, b, 0), (c, d, 0), (tx, ty, 1).
    TMat3 GetMatrix() const;

    str mName;
    int32_t mX = 0, mY = 0, mW = 0, mH = 0;
    int32_t mRegX = 0, mRegY = 0;
    int32_t mAnchorCount = 0;
    std::vector<TAnimAnchor> mAnchors;
    float mTransform[6] = {kNoTransform, 0, 0, 0, 0, 0};
    float mAlpha = 1.0f;
};

struct TAnimatedTextureData {
    str mName;
    str mSource;
    str mFile;
    str mImage;
    str mMask;
    str mFolder;
    str mScript;
    int32_t mMaxWidth = 0, mMaxHeight = 0;
    int32_t mFrameCount = 0;
    int32_t mCurrentFrame = 0;
    int32_t mRegX = 0, mRegY = 0;
    int32_t mImageWidth = 0, mImageHeight = 0;
    std::vector<TAnimFrame> mFrames;
};

class TAnimatedTexture : public TTexture {
public:
    TAnimatedTexture();
    ~TAnimatedTexture() override;

    static int ClassId();
    char const* GetTypeName() const override { return "TAnimatedTexture"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TTexture::IsKindOf(id); }

    // The animation of a file, shared while somebody holds it; a non-empty image or mask
    // replaces the one the file names. Empty when the file or its images cannot be read.
    static std::shared_ptr<TAnimatedTexture> Get(str file, str image, str mask);
    // "file:image:mask", the animation's registry handle.
    static str GetHandle(str const& file, str const& image, str const& mask);
    static std::shared_ptr<TAnimatedTexture> InternalGet(str const& handle);
    static std::shared_ptr<TAnimatedTexture> InternalNew(str const& file, str const& image, str const& mask);

    bool ParseAnimation(str const& image, str const& mask);
    bool ParseFromXML(str const& path);
    bool ParseFromANM(str const& path);
    bool LoadTextures();
    // A script that shows every frame once, 60 ms each.
    void SetDefaultScript();

    int32_t GetNumFrames() const { return mData->mFrameCount; }
    // Ignored unless -1 <= frame < the frame count.
    void SetCurrentFrame(int32_t frame);
    int32_t GetCurrentFrame() const { return mData->mCurrentFrame; }
    int32_t GetFrameByName(str const& name) const;
    str GetScript() const { return mData->mScript; }
    str GetPath() const { return mData->mFolder; }
    TRect GetFrameRect(int32_t frame) const;
    TRect GetBoundingBox(int32_t frame) const;
    // The frame must exist.
    TPoint GetRegistrationPoint(int32_t frame) const;
    TPoint GetRegistrationPoint() const { return TPoint(mData->mRegX, mData->mRegY); }
    TAnimatedTextureData const& GetData() const { return *mData; }

    void DrawSprite(float x, float y, float alpha, float scale, float angle, unsigned flags) override;
    void DrawSprite(TDrawSpec const& spec) override;
    unsigned GetWidth() const override;
    unsigned GetHeight() const override;

private:
    TAnimFrame const* CurrentFrame() const;
    bool LoadSheet(str const& image, str const& mask);

    TAnimatedTextureData* mData;  // owned
};
