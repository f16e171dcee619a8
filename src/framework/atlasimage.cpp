// tAtlasImage: one atlas frame over the HUD.
#include "framework/atlasimage.h"

#include "animation/animatedsprite.h"

QM_IMPLEMENT_WINDOW_CLASS(tAtlasImage, TWindow)
ZR_IMPLEMENT_AUTOREG(tAtlasImage, "tAtlasImage")

void tAtlasImage::Init(TWindowStyle& style) { TWindow::Init(style); }
void tAtlasImage::Draw() {}
bool tAtlasImage::OnTaskAnimate() { return true; }
