// tIconStrip: the inventory strip of the HUD.
#include "scene/iconstrip.h"

#include "scene/icon.h"
#include "world/inventory.h"

char const INVEXT_OBJ[] = "_obj";
char const INVEXT_STRIP[] = "_strip";

QM_IMPLEMENT_WINDOW_CLASS(tIconStrip, TWindow)
ZR_IMPLEMENT_AUTOREG(tIconStrip, "tIconStrip")

tIconStrip::~tIconStrip() = default;

void tIconStrip::Init(TWindowStyle& style) { TWindow::Init(style); }
void tIconStrip::Draw() { TWindow::Draw(); }
bool tIconStrip::OnTaskAnimate() { return false; }
void tIconStrip::UpdateFromInv(str& /*text*/) {}
tIcon* tIconStrip::GetIcon(int) { return nullptr; }
void tIconStrip::FillIcon(tIcon*, str const&, str const&, str&) {}
tIconStrip* tIconStrip::StripForBag(BAG) { return nullptr; }
