// TSlider: a rail drawn from three texture pieces (top, stretched middle, bottom) and a thumb
// that is a child picture window. Its value runs from 0 to 1 along the free length of the rail.
// Dragging the thumb changes the value and tells the parent at every step; a click on the rail
// beside the thumb sends a page-up or page-down message and leaves the paging to the parent.
// A horizontal slider uses the same rail images turned onto their side.
#pragma once

#include <memory>

#include "foundation/vecmath.h"
#include "windows/window.h"

class TImage;
class TTexture;
struct TTransformedLitVert;

QM_DECLARE_WINDOW_FACTORY(TSlider)

class TSlider : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TSlider)
public:
    TSlider();
    ~TSlider() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;

    float GetValue() const { return mValue; }
    void SetValue(float value, bool silent);
    void SetRailTexture(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> middle,
                        std::shared_ptr<TTexture> bottom);
    void SetSliderTexture(std::shared_ptr<TTexture> thumb, std::shared_ptr<TTexture> roll);
    void SetSliderSize();
    void UpdateSliderPos();
    // Fills six vertices for one rail piece at offset along the rail; returns its length.
    int BuildTexture(TTexture& texture, int offset, TTransformedLitVert* vertices, bool middle);

    TImage* GetThumb() const { return mThumb; }
    bool IsHorizontal() const { return mHorizontal; }
    bool IsDragging() const { return mDragging != 0; }

private:
    unsigned Length() const;
    unsigned ThumbLength() const;
    TRect ThumbRect() const;
    void ShowThumbImage(bool roll);
    void Send(int type);
    static void Listen(TWindow* window, bool listen);

    int mDragging = 0;
    bool mInitialised = false;
    TImage* mThumb;  // a child once adopted; owned by the slider until then
    std::shared_ptr<TTexture> mThumbTexture;
    std::shared_ptr<TTexture> mThumbRollTexture;
    std::shared_ptr<TTexture> mRailTop, mRailMiddle, mRailBottom;
    float mValue = 0.0f;
    float mScale = 1.0f;
    float mRailAlpha = 1.0f;
    int mCrossOffset = 0;
    int mCrossSize = 0;
    bool mHorizontal = false;
};

// Six vertices, two triangles, of a textured quad; turned puts the image's length along x.
void MakeQuad2d(TTransformedLitVert* vertices, TVec2 position, TVec2 size, TVec2 extra, TVec2 uvScale, bool turned,
                float alpha);
