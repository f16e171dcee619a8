// TText: a window that shows marked-up text laid out in its own size. It scrolls, highlights the
// link under the mouse and turns a click on a link into the command of the button of the same
// name in the same modal window. The text entry and the game's text windows derive from it.
#pragma once

#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "windows/window.h"

class TTextGraphic;

QM_DECLARE_WINDOW_FACTORY(TText)

class TText : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TText)
public:
    explicit TText(bool cached = false);
    ~TText() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    void SetScroll(float fraction, float unused) override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;
    virtual void SetText(str text);
    virtual str GetText();

    // Makes the text object in a box of width x height; false for an empty box.
    bool Create(str text, unsigned width, unsigned height, unsigned flags, char const* font, unsigned size,
                TColor const& colour);
    void GetTextBounds(TRect* bounds) const;
    int GetLineCount() const;

    TTextGraphic* GetTextGraphic() const { return mText; }
    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    float GetAlpha() const { return mAlpha; }
    void SetExtraPadding(int padding) { mExtraPadding = padding; }
    int GetExtraPadding() const { return mExtraPadding; }
    void SetScrollBias(float bias) { mScrollBias = bias; }

private:
    static str ResolveLabel(str const& label);
    void RunLinkCommand(str const& id);

    TTextGraphic* mText = nullptr;  // owned
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    int mExtraPadding = 0;
    float mScrollBias = 0.5f;
    str mPressedLink;
};
