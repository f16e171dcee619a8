// Drawing a laid-out TTextGraphic through the shared rasteriser: per run the colours, outline
// widths, italic shear, scale and rotation, then the glyphs, tab jumps, cursor and underline.
#include <cmath>

#include "foundation/debug.h"
#include "text/minivecdraw.h"
#include "text/mvecfont.h"
#include "graphics/renderer.h"
#include "text/textgraphic.h"

namespace {

// Turns laid-out lines into calls on the shared rasteriser. Draw copies the text's rotation and
// pixel modes into it, finds the first visible line from the scroll position and walks the runs of
// each line. A run sets its slant and outlines, calls Start at the line's origin, and then either
// replays its kept glyphs or draws them one by one. The pen is measured from that origin in
// quarter pixels and carries over from run to run. The rasteriser's settings outlast a run, so
// each run sets its own again.
int Round(float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); }

}  // namespace

void TTextGraphic::Draw(TRect const& r, float scale, int extraPad, float alpha,
                        std::shared_ptr<TTexture> target) {
    // The clip height is measured from the top of the box, hence the difference and not r.bottom.
    Draw(TVec2(float(r.left), float(r.top)), unsigned(r.bottom - r.top), scale, extraPad, alpha,
         target);
}

void TTextGraphic::Draw(TVec2 const& pos, unsigned clipHeight, float scale, int extraPad,
                        float alpha, std::shared_ptr<TTexture> target) {
    // Scale 0 draws nothing visible and would divide by zero in sprite-render mode.
    if (scale <= 0.0f) return;
    TQmMiniVecDraw* raster = TQmMiniVecDraw::GetShared();
    if (!raster) {
        // Logged once only, since a text may be drawn every frame.
        static bool logged = false;
        if (!logged) WriteDbg("TTextGraphic::Draw: no rasteriser yet; text is not drawn");
        logged = true;
        return;
    }
    TVec2 origin = pos;
    if (!target) {
        TRect viewport;
        TRenderer::GetInstance()->GetViewport(&viewport);
        origin.x += float(viewport.left);
        origin.y += float(viewport.top);
    }
    raster->mReplace = mReplace;
    raster->mAccumulate = mAccumulate;
    raster->mCos = mCos;
    raster->mSin = mSin;

    // Sprite mode multiplies y0 by scale further down, so the anchor is divided first: at scale 2
    // an anchor of 10 is held as 5 and lands on pixel 10 again.
    float y0 = mSpriteRender ? float(mTopAnchor) / scale + mVerticalOffset
                             : float(mTopAnchor) + scale * mVerticalOffset;
    int const first = int(std::max(mScroll, 0.0f));
    float const baseY = origin.y - (mScroll - float(first)) * float(mSize) * scale;
    float const clip = float(clipHeight);

    for (size_t li = size_t(first); li < mLines.size(); ++li) {
        TTextLine const& line = *mLines[li];
        if (line.mRuns.empty()) continue;
        float penX = 0, penY = 0;
        bool italic = false;
        for (TTextRun const& run : line.mRuns) {
            float const bottom = mSpriteRender ? (float(mSize) + y0) * scale
                                               : float(line.mHeight) * scale + y0;
            // The first run past the clip ends the whole draw, so Stop is needed here as well as
            // at the end.
            if (bottom > clip) {
                raster->Stop();
                return;
            }
            // Leaves only this line; y0 still moves on below for the lines after it.
            if (bottom < 0) break;
            TMvecFont const* font = run.mFont;
            TColor const colour =
                !mHighlight.empty() && mHighlight == run.mLinkId ? run.mLinkColour : run.mColour;

            raster->mItalic = run.mItalic;
            raster->mOutlineWidth[0] = raster->mOutlineWidth[1] = 0.0f;
            int freeSlot = 0;
            if (run.mOutlineSize != 0.0f) {
                raster->mOutlineWidth[0] = run.mOutlineSize;
                raster->SetColor(255, run.mOutlineColour, alpha);
                freeSlot = 1;
            }
            // Bold is drawn as an outline in the text colour. Without a real outline it takes slot
            // 0 and colour 255; otherwise it takes slot 1 and colour 254, and slot 0 grows by the
            // bold width to stay visible around it. At size 16 and both scales 1 the bold width is
            // 0.2, so an outline of 1 becomes 1.2.
            if (run.mBold || font->GetForceBold()) {
                float const w = float(run.mSize) * scale * 0.0125f * font->GetBoldScale();
                raster->mOutlineWidth[freeSlot] = w;
                raster->SetColor(255 - freeSlot, colour, alpha);
                if (freeSlot == 1) raster->mOutlineWidth[0] = run.mOutlineSize + w;
            }

            float x = scale * line.mXOffset + float(line.mAnchorX);
            float y = (float(line.mBaseline) * 0.25f + y0) * scale;
            // Turns the line's start about the origin before the screen position is added, so
            // mOriginX and mOriginY are in the text's own coordinates. The glyphs follow because
            // the pen advances along mCos and mSin.
            if (mSin != 0.0f) {
                float const dx = x - float(mOriginX), dy = y - float(mOriginY);
                x = dx * mCos - dy * mSin + float(mOriginX);
                y = dx * mSin + dy * mCos + float(mOriginY);
            }
            raster->Start(x + origin.x, y + baseY, target);
            raster->SetColor(1, colour, alpha);

            // Makes room for the slant where upright and italic runs meet, by a third of the
            // descent on entering and of the ascent on leaving. Ascent 9 at mScale 4 and scale 1
            // gives 12 quarter pixels.
            if (run.mItalic != italic) {
                float const metric = run.mItalic ? font->GetDescent() : font->GetAscent();
                float const shift = scale * run.mScale / 3 * metric;
                penX += shift * mCos;
                penY += shift * mSin;
                italic = run.mItalic;
            }
            float const startX = penX, startY = penY;

            float totalAdvance = 0;
            float const glyphScale = scale * run.mScale;
            TQmMiniVecDraw::TAtlasRun& kept = run.mAtlasRun;
            // A replay skips the glyph loop, so the pen's end and the advance must come from the
            // kept run; the next run and the underline need them.
            if (raster->ReplayRun(kept, scale, penX, penY)) {
                penX = kept.endPenX;
                penY = kept.endPenY;
                totalAdvance = kept.advance;
            } else {
                raster->BeginRun();
                char const* text = mText.c_str();
                int const end = int(mText.length());
                for (int p = run.mStart; p <= run.mEnd && p < end;) {
                    int last = p;
                    unsigned long const c = ReadTextCharacter(text, p, end, &last);
                    p = last + 1;
                    int const g = font->GetGlyphIndex(c);
                    // A character without a glyph takes no space.
                    if (g < 0) continue;
                    raster->mScaleX = glyphScale;
                    raster->mScaleY = raster->mScaleX * font->GetGlyphScaleY(g);
                    raster->Draw(font->GetGlyphData(g), Round(penX), int(penY));
                    float const advance = font->GetGlyphAdvance(g);
                    penX += advance * run.mScale * scale * mCos;
                    penY += advance * run.mScale * scale * mSin;
                    totalAdvance += advance;
                }
                if (raster->KeepRun(kept, scale, startX, startY)) {
                    kept.endPenX = penX;
                    kept.endPenY = penY;
                    kept.advance = totalAdvance;
                }
            }
            // A tab is a position measured from the line's start, so it replaces the pen instead
            // of adding to it.
            if (run.mTab != 0) {
                penX = float(run.mTab) * mCos;
                penY = float(run.mTab) * mSin;
            }
            if (run.mCursor) {
                raster->mScaleX = 1.0f;
                raster->mScaleY = scale * run.mScale;
                DrawBox(raster, 0, Round(font->GetDescent()), 3, Round(-font->GetAscent()),
                        Round(penX), int(penY));
            }
            if (run.mUnderline) {
                // The box is one unit wide and mScaleX stretches it to the run's length: an
                // advance of 50 at mScale 4 and scale 1 gives 200 quarter pixels. Slant and
                // outlines are cleared to keep the line plain.
                raster->mScaleX = scale * run.mScale * totalAdvance;
                raster->mScaleY = 1.0f;
                raster->mItalic = false;
                raster->mOutlineWidth[0] = raster->mOutlineWidth[1] = 0.0f;
                DrawBox(raster, 0, 8, 1, 11, Round(startX), int(startY));
            }
        }
        y0 += float(extraPad + line.mHeight);
    }
    raster->Stop();
}
