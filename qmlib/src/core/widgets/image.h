// TImage: a window that shows one texture at its top-left corner, optionally scaled, mirrored,
// turned by a quarter turn and faded. Its size follows the scaled texture unless a description
// gives one. It takes no mouse input of its own.
#pragma once

#include <memory>

#include "windows/window.h"

class TTexture;

QM_DECLARE_WINDOW_FACTORY(TImage)

class TImage : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TImage)
public:
    // Mirror bits of the draw flags.
    enum EDrawFlags : unsigned { kMirrorHorizontal = 1, kMirrorVertical = 2 };

    explicit TImage(bool cached = true);

    void Init(TWindowStyle& style) override;
    void Draw() override;

    void SetTexture(std::shared_ptr<TTexture> texture, float scale);
    std::shared_ptr<TTexture> const& GetTexture() const { return mTexture; }
    void SetRotate(bool rotate);
    bool GetRotate() const { return mRotated; }
    void SetAlpha(float alpha);
    float GetAlpha() const { return mAlpha; }
    void SetDrawFlags(unsigned flags);
    unsigned GetDrawFlags() const { return mDrawFlags; }
    float GetScale() const { return mScale; }

    // The "autoscale" rule: the scale that fits a width x height texture to the display.
    static float FitScale(unsigned displayWidth, unsigned displayHeight, unsigned width, unsigned height);

private:
    void SizeToTexture();
    static float AutoScale(TTexture const& texture);

    std::shared_ptr<TTexture> mTexture;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    unsigned mDrawFlags = 0;
    bool mRotated = false;
};
