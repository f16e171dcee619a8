// tGirl's speech rendered once into a texture: as the actor's own image drawn on a free quad,
// or as a cached picture that replaces the live text sprite; rendered again after the display
// lost its textures.
#include "actors/girl.h"
#include "actors/girlscene.h"
#include "actors/polysprite.h"
#include "gfx/drawscope.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"
#include "text/textsprite.h"
#include "util/zrlog.h"
#include "world/pathfinding.h"

namespace {
// Turns m_sprText into a texture by drawing it through RenderTextPasses, which both ways of using
// the picture share. TextToImage puts the result on a quad that becomes m_sprImage; AltTextToImage
// keeps it in m_texText and shows it through m_sprRenderedText. Both need an existing text sprite
// and do nothing without one. ReloadTextures repeats whichever was used, going by m_bTextImage and
// m_sprRenderedText.
constexpr unsigned kCentreIsPivot = TDrawSpec::kCentreIsPivot;

void CrossLines(int tw, int th) {
    TColor32 black(0, 0, 0, 255);
    LineDraw({0, 0}, {static_cast<float>(tw), static_cast<float>(th)}, black);
    LineDraw({static_cast<float>(tw), 0}, {0, static_cast<float>(th)}, black);
}
}  // namespace

// Draws the text sprite into the texture twice: colour with alpha as drawn, then coverage.
void tGirl::RenderTextPasses(std::shared_ptr<TTexture> const& texture, bool quad, int tw, int th) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer || !texture) return;
    for (TRenderer::ERenderTargetMode mode : {TRenderer::kTargetKeepAlpha, TRenderer::kTargetCoverage}) {
        // A pass whose target cannot be opened is skipped without EndRenderTarget, and the other
        // pass is still tried.
        if (!renderer->BeginRenderTarget(texture, mode)) continue;
        zrTBegin2d scope;
        if (scope.Began()) {
            TVec2 at = quad ? TVec2(tw / 2, th / 2) : m_sprText->GetOrigin();
            // This replaces the text sprite's own spec and is not undone here; AltTextToImage
            // later copies it to the rendered sprite.
            m_sprText->mDrawSpec = TDrawSpec(at, 1, 1, kCentreIsPivot);
            m_sprText->Draw(TDrawSpec(), -1);
            if (quad && debugflag[3]) CrossLines(tw, th);
            // Done is called by hand because the destructor of scope runs only at the end of the
            // iteration, after EndRenderTarget.
            scope.Done();
        }
        renderer->EndRenderTarget();
    }
}

void tGirl::TextToImage(int w, int h) {
    if (!m_sprText) return;
    m_bTextImage = true;
    // The margins are stored as passed, not the final texture size, so that ReloadTextures can
    // pass them in again. With w 20 and text 300 wide the texture is 320 wide, and a reload gives
    // 320 again, not 620.
    m_textImageSize = {static_cast<float>(w), static_cast<float>(h)};
    TRect b = m_sprText->GetTextBounds(TDrawSpec());
    int tw = w + b.Width();
    int th = h + b.Height();
    if (tw <= 0 || th <= 0) return;
    std::shared_ptr<TTexture> texture = TTexture::Create(static_cast<unsigned>(tw), static_cast<unsigned>(th), true);
    RenderTextPasses(texture, true, tw, th);
    DumpAnimSprite();
    DumpImageSprite();
    std::shared_ptr<TPolySprite> quad = TPolySprite::Create(this, m_depthValue);
    quad->SetTexture(texture);
    quad->mDrawSpec = TDrawSpec(TVec2(0, 0), 1, 1, kCentreIsPivot);
    quad->mDrawSpec.mCentre = TVec2(0, 0);
    quad->SetLayer(m_depthValue);
    m_sprImage = quad;
    // Without a holder the quad is still kept in m_sprImage but is not attached to the scene's
    // tree.
    if (auto holder = GetSceneSpriteHolder()) holder->AddChild(m_sprImage);
}

void tGirl::AltTextToImage() {
    if (!m_sprText) return;
    TRect b = m_sprText->GetTextBounds(TDrawSpec());
    int tw = b.Width() + 5;
    int th = b.Height() + 5;
    // The texture is reused only when both sides match exactly: text of 200 x 40 needs 205 x 45.
    // The text is drawn again in either case, since its content may differ at the same size.
    if (m_texText && static_cast<int>(m_texText->GetWidth()) == tw && static_cast<int>(m_texText->GetHeight()) == th)
        LOGIT("Matched existing target texture of %d x %d\n", tw, th);
    else
        m_texText = TTexture::Create(static_cast<unsigned>(tw), static_cast<unsigned>(th), true);
    RenderTextPasses(m_texText, false, tw, th);
    if (!m_sprRenderedText) m_sprRenderedText = TSprite::Create(m_depthValue);
    m_sprRenderedText->SetTexture(m_texText);
    m_sprRenderedText->mDrawSpec = m_sprText->mDrawSpec;
    m_sprRenderedText->SetLayer(m_depthValue);
}

void tGirl::ReloadTextures() {
    LOGIT("tGirl[%s]::ReloadTextures() m_bTextImage %d m_sprRenderedText %d m_sprText %d\n", m_name.c_str(),
          m_bTextImage ? 1 : 0, m_sprRenderedText ? 1 : 0, m_sprText ? 1 : 0);
    if (m_bTextImage) TextToImage(static_cast<int>(m_textImageSize.x), static_cast<int>(m_textImageSize.y));
    if (m_sprRenderedText) AltTextToImage();
}
