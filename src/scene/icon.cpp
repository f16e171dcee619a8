// tIcon: one inventory icon.
#include "scene/icon.h"

#include "graphics/sprite.h"
#include "lua/luaobject.h"
#include "text/textsprite.h"

TColor color_in{0, 1, 0, 1};
TColor color_edge{1, 0, 0, 1};

void SetCaptionColorIn(TColor colour) { color_in = colour; }
void SetCaptionColorEdge(TColor colour) { color_edge = colour; }

QM_IMPLEMENT_WINDOW_CLASS(tIcon, TWindow)
ZR_IMPLEMENT_AUTOREG(tIcon, "tIcon")

tIcon::~tIcon() { delete m_Command; }

void tIcon::Init(TWindowStyle& style) { TWindow::Init(style); }
void tIcon::Draw() {}
bool tIcon::OnTaskAnimate() { return false; }
bool tIcon::OnMouseDown(TPoint const&) { return true; }
bool tIcon::OnMouseUp(TPoint const&) { return false; }
bool tIcon::OnMouseMove(TPoint const&) { return true; }
bool tIcon::OnMouseLeave() { return true; }
void tIcon::SetupText(TLuaTable*) {}
void tIcon::SetFunction(TLuaFunction* command) {
    delete m_Command;
    m_Command = command;
}
void tIcon::SetTexture(std::shared_ptr<TTexture>) {}
void tIcon::SetBaseSize(int width, int height) {
    m_BaseWidth = static_cast<float>(width);
    m_BaseHeight = static_cast<float>(height);
}
void tIcon::SetCaptionString(str text) { m_CaptionText = text; }
void tIcon::SetOverString(str text) { m_OverText = text; }
void tIcon::SetTextColor(TColor) {}
void tIcon::SetTextFlags(int) {}
void tIcon::DrawCaption(TRect const&) {}
