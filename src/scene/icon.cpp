// tIcon: one inventory icon: its picture, caption box, rollover text, hover sound and command.
#include "scene/icon.h"

#include "actors/girl.h"
#include "audio/sfxmanager.h"
#include "binding/zrluaerror.h"
#include "gfx/drawscope.h"
#include "gfx/flashminder.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "lua/luaobject.h"
#include "text/textsprite.h"
#include "ui/zrwindow.h"
#include "util/zrlog.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"
#include "world/inventory.h"

// Draws one inventory icon and turns hover and click into a highlight, a sound and a script call.
// SetupText builds the two text sprites, and the setters fill them and the picture before Draw
// uses them. The hover bit in m_Flags ties input to drawing: OnMouseMove sets it and OnMouseLeave
// clears it. While it is set, Draw enlarges the picture and adds the caption box, and OnMouseUp is
// willing to run the command. Until SetupText has had a font table, the text setters do nothing
// and no text is drawn.
QM_IMPLEMENT_WINDOW_CLASS(tIcon, TWindow)
ZR_IMPLEMENT_AUTOREG(tIcon, "tIcon")

namespace {
constexpr char kDefaultFont[] = "fonts/arial.mvec";
constexpr int kDefaultLineHeight = 20;
constexpr unsigned kCaptionBoxWidth = 220;
constexpr unsigned kCaptionBoxHeight = 30;
constexpr char kRolloverSound[] = "audio/sfx/inv_rollover";
constexpr int kAnimationPeriodMs = 20;

// A failed creation comes back as null; Draw and the setters test for that, so the icon still
// works without text.
std::shared_ptr<TTextSprite> MakeTextSprite(unsigned width, unsigned height, str const& font, int lineHeight,
                                            TColor const& colour, char const* text) {
    std::shared_ptr<TTextSprite> sprite = TTextSprite::Create(width, height, 1, "", 10, TColor(0, 0, 0, 1), 0);
    if (!sprite) return sprite;
    sprite->SetFont(font.c_str());
    sprite->SetLineHeight(static_cast<unsigned>(lineHeight));
    sprite->SetColor(colour);
    sprite->SetText(str(text));
    return sprite;
}
}  // namespace

tIcon::~tIcon() {
    // An icon can die while hovered, so its listener entry and mouse claim are withdrawn here, or
    // they would outlive it.
    delete m_Command;
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->RemoveMouseListener(this);
    DropMouseWindowClaim(this);
}

void tIcon::Init(TWindowStyle& style) {
    TWindow::Init(style);
    SetFunction(style.GetFunction("command"));
    TRect const& rect = GetRect();
    m_CurrentPos = tVector2<float>(float(rect.left), float(rect.top));
    m_TargetPos = m_CurrentPos;
    // A null font changes nothing, so an icon that was given its font before Init keeps its text
    // sprites.
    SetupText(nullptr);
    StartWindowAnimation(kAnimationPeriodMs, true, true, false);
}

void tIcon::SetupText(TLuaTable* font) {
    if (!font) return;
    str fontName = font->GetString(1, str(kDefaultFont));
    int lineHeight = static_cast<int>(font->GetNumber(2, kDefaultLineHeight));
    // The rollover sprite takes the window's size at this moment, so the window must be sized
    // before this call.
    m_OverSprite = MakeTextSprite(GetWindowWidth(), GetWindowHeight(), fontName, lineHeight,
                                  font->GetColor(3, TColor(0, 0, 0, 0)), "");
    m_CaptionSprite = MakeTextSprite(kCaptionBoxWidth, kCaptionBoxHeight, fontName, lineHeight,
                                     font->GetColor(3, TColor(0, 0, 0, 1)), "caption");
    // These caches must match the text the sprites were just made with, because the setters skip
    // text equal to them.
    m_CaptionText = str("caption");
    m_OverText = str();
}

void tIcon::SetFunction(TLuaFunction* command) {
    // Without this test, passing the command already held would delete it and leave m_Command
    // dangling.
    if (command == m_Command) return;
    delete m_Command;
    m_Command = command;
}

void tIcon::SetTexture(std::shared_ptr<TTexture> texture) {
    if (!m_ImageSprite) m_ImageSprite = TSprite::Create(1);
    if (m_ImageSprite) m_ImageSprite->SetTexture(std::move(texture));
}

void tIcon::SetBaseSize(int width, int height) {
    m_BaseWidth = static_cast<float>(width);
    m_BaseHeight = static_cast<float>(height);
}

void tIcon::SetCaptionString(str text) {
    if (!m_CaptionSprite) return;
    // Laying a text out again is not free: only a change is passed on.
    if (text != m_CaptionText) m_CaptionSprite->SetText(text);
    m_CaptionText = text;
}

void tIcon::SetOverString(str text) {
    if (!m_OverSprite) return;
    if (text != m_OverText) m_OverSprite->SetText(text);
    m_OverText = text;
}

void tIcon::SetTextColor(TColor colour) {
    if (m_OverSprite) m_OverSprite->SetColor(colour);
}

void tIcon::SetTextFlags(int flags) {
    if (m_OverSprite) m_OverSprite->SetFlags(static_cast<unsigned>(flags));
}

bool tIcon::OnTaskAnimate() {
    tVector2<float> step = m_TargetPos - m_CurrentPos;
    if (step == tVector2<float>()) return false;
    step.NormalizeMaxSpeed(1.0f);
    m_CurrentPos += step;
    SetWindowPos(static_cast<int>(m_CurrentPos.x), static_cast<int>(m_CurrentPos.y));
    return true;
}

void tIcon::Draw() {
    zrTBegin2d drawing;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!drawing.Began() || !renderer) return;
    tPreventClipping noClipping;
    TRect screen;
    GetWindowRect(&screen);
    // The enlarged picture and the caption reach past the icon's own rectangle, so both are drawn
    // in screen coordinates under a full 800 by 600 viewport.
    renderer->PushViewport(TRect(0, 0, 800, 600));
    if (!m_Hidden && m_ImageSprite) {
        TDrawSpec spec;
        spec.mMatrix.Scale(GetDrawScale());
        // Places the sprite at the window's centre whatever the scale: left 100 and width 60 give
        // x = 130.
        spec.mMatrix[2][0] = float(screen.left) + float(GetWindowWidth()) / 2;
        spec.mMatrix[2][1] = float(screen.top) + float(GetWindowHeight()) / 2;
        m_ImageSprite->Draw(spec, -1);
    }
    // The hidden flag is not tested, so a hidden icon still shows its name under the mouse.
    if (m_CaptionSprite && IsHovered()) DrawCaption(screen);
    renderer->PopViewport();
    // Drawn after the pop, in the earlier viewport, which is why this spec carries no screen
    // offset.
    if (!m_Hidden && m_OverSprite) {
        TDrawSpec spec(m_OverSprite->GetOrigin(), 1, 1, 0);
        spec.mFlags |= TDrawSpec::kCentreIsPivot;
        m_OverSprite->Draw(spec, -1);
    }
    drawing.Done();
}

void tIcon::DrawCaption(TRect const& screen) {
    TRenderer* renderer = TRenderer::GetInstance();
    float x = float(screen.left) + float(GetWindowWidth()) / 2;
    float y = float(screen.top) - float(m_CaptionSprite->GetTextHeight());
    m_CaptionSprite->mDrawSpec = TDrawSpec(TVec2(x, y), 1, 1, 0);
    TRect bounds = m_CaptionSprite->GetTextBounds(TDrawSpec());
    // Pads the text at the sides: bounds 101 wide give half = 52, so with x = 130 the box runs
    // from 78 to 185. The fill, the edge and the text are then drawn in that order, each over the
    // last.
    int half = (bounds.right - bounds.left + 4) / 2;
    TRect box(static_cast<int>(x - float(half)), static_cast<int>(y + float(bounds.top) - 2),
              static_cast<int>(x + float(half) + 3), static_cast<int>(y + float(bounds.bottom) + 2));
    renderer->FillRect(TURect(box), color_in);
    BoxDraw(box, TColor32(color_edge));
    m_CaptionSprite->Draw(TDrawSpec(), -1);
}

bool tIcon::OnMouseMove(TPoint const& /*point*/) {
    SetMouseWindow(this);
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->AddMouseListener(this);
    // The hover test limits the sound to one per entry. An icon entered while g_FlashMinder is
    // active stays unhovered, so it gets no highlight and OnMouseUp refuses its clicks.
    if (!g_FlashMinder.IsActive() && !IsHovered()) {
        m_Flags |= kHoverFlag;
        g_SFXManager.PlaySFX(kRolloverSound, false);
    }
    return true;
}

bool tIcon::OnMouseLeave() {
    DropMouseWindowClaim(this);
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->RemoveMouseListener(this);
    m_Flags &= ~kHoverFlag;
    return true;
}

bool tIcon::OnMouseDown(TPoint const& /*point*/) { return true; }

bool tIcon::OnMouseUp(TPoint const& /*point*/) {
    if (!IsHovered()) return false;
    if (!m_Command) {
        LOGFAIL("tIcon with NO FUNCTION!\n");
        return true;
    }
    lua_State* L = m_Command->GetState();
    m_Command->Push(L);
    if (qmLuaPCall(L, 0, 0, 0) != 0) {
        // The message is copied before the pop, since Lua may free the string once it leaves the
        // stack; an error value that is not a string gives null, hence the fallback.
        str message(lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        lua_pop(L, 1);
        GlobalLuaError("tIcon::OnMouseUp", message);
    }
    return true;
}
