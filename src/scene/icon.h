// tIcon: one icon of the inventory strip. It draws an item's picture (a fifth larger while the
// mouse is over it), the item's name in a caption box above itself on hover and a rollover
// text; it plays a sound when the mouse enters it and runs its script command on a click.
#pragma once

#include <memory>

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"
#include "windows/window.h"

class TLuaFunction;
class TLuaTable;
class TSprite;
class TTextSprite;
class TTexture;

QM_DECLARE_WINDOW_FACTORY(tIcon)

class tIcon : public TWindow {
    QM_DECLARE_WINDOW_CLASS(tIcon)
public:
    ZR_DECLARE_AUTOREG
    static constexpr int kHoverFlag = 1;
    static constexpr float kHoverScale = 1.2f;

    tIcon() = default;
    ~tIcon() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;

    // Makes the rollover and caption text sprites in the font table's style; nothing for null.
    void SetupText(TLuaTable* font);
    // Takes ownership of the click command (null for none).
    void SetFunction(TLuaFunction* command);
    // An empty texture removes the picture.
    void SetTexture(std::shared_ptr<TTexture> texture);
    void SetBaseSize(int width, int height);
    void SetCaptionString(str text);
    void SetOverString(str text);
    void SetTextColor(TColor colour);
    void SetTextFlags(int flags);
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    bool IsHovered() const { return (m_Flags & kHoverFlag) != 0; }
    bool IsHidden() const { return m_Hidden; }
    bool HasCommand() const { return m_Command != nullptr; }
    // The picture's scale as the next draw uses it.
    float GetDrawScale() const { return IsHovered() ? kHoverScale : 1.0f; }
    std::shared_ptr<TSprite> const& GetImageSprite() const { return m_ImageSprite; }
    std::shared_ptr<TTextSprite> const& GetCaptionSprite() const { return m_CaptionSprite; }
    std::shared_ptr<TTextSprite> const& GetOverSprite() const { return m_OverSprite; }
    str const& GetCaptionString() const { return m_CaptionText; }
    str const& GetOverString() const { return m_OverText; }

private:
    void DrawCaption(TRect const& screen);

    float m_BaseWidth = 0;
    float m_BaseHeight = 0;
    tVector2<float> m_CurrentPos;
    tVector2<float> m_TargetPos;
    int m_Flags = 0;
    TLuaFunction* m_Command = nullptr;  // owned
    std::shared_ptr<TTextSprite> m_OverSprite;
    std::shared_ptr<TTextSprite> m_CaptionSprite;
    std::shared_ptr<TSprite> m_ImageSprite;
    bool m_Hidden = false;
    str m_CaptionText;
    str m_OverText;
};
