// TQmMiniVecDraw: edge collection, scan conversion, coverage, spans, the span cache and the
// two outputs (lines through the renderer, or pixels of a locked texture).
#include "text/minivecdraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/debug.h"
#include "text/mvecfont.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace {

// Draws glyph programs with 4 by 4 samples per pixel. Start sets the origin and target; Draw then
// looks the glyph up by shape and phase, and on a miss parses the program into edges, scans them
// into coverage rows and emits spans, recording them for later draws. Repeated glyphs go to the
// screen as atlas quads where possible, otherwise as their recorded spans. Spans and quads wait in
// two queues, each emptied before the other grows, which keeps the drawing order. Flush sends out
// what waits, and Stop also unlocks the target. BeginRun, KeepRun and ReplayRun reuse the quads of
// a whole text.
TQmMiniVecDraw* gSharedRasteriser = nullptr;
TQmMiniVecDraw::TTargetChanged gTargetChanged = nullptr;

constexpr int kInitialRows = 4096;
constexpr int kInitialEdges = 512;
constexpr int kNoRow = -1;
// Rows for glyphs up to about 65,000 pixels tall; larger ones are clipped to this.
constexpr size_t kMaxRows = size_t(1) << 20;

// Little-endian and signed: the bytes FF FF give -1.
int16_t ReadS16(unsigned char const* p) { return int16_t(p[0] | p[1] << 8); }

// A program coordinate in font units.
float ReadCoordinate(unsigned char const*& p) {
    // Seven bits of fraction: the bytes 80 01 are 384, which is 3.0. Coordinates therefore lie
    // from -256 to just under 256, which Rasterise relies on to size its row table.
    float v = ReadS16(p) / 128.0f;
    p += 2;
    return v;
}

// Crossings far outside the coverage rows are held where they cannot overflow an int.
int RoundHalfAway(float v) {
    v = std::clamp(v, -16777216.0f, 16777216.0f);
    return int(v < 0 ? v - 0.5f : v + 0.5f);
}

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself, so a key always matches its
// own copy.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool TQmMiniVecDraw::TKey::operator==(TKey const& o) const {
    return program == o.program && phaseX == o.phaseX && phaseY == o.phaseY &&
           SameBits(scaleX, o.scaleX) && SameBits(scaleY, o.scaleY) &&
           SameBits(outline0, o.outline0) && SameBits(outline1, o.outline1) &&
           italic == o.italic && SameBits(cosine, o.cosine) && SameBits(sine, o.sine);
}

// Mixes in the program, the phases and the x scale only. Keys that differ just in outline, slant
// or rotation share a bucket, and operator== tells them apart.
size_t TQmMiniVecDraw::TKey::Hash() const {
    uint32_t scaleBits = 0;
    std::memcpy(&scaleBits, &scaleX, sizeof scaleBits);
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(program));
    h ^= uint64_t(uint32_t(phaseX) | uint32_t(phaseY) << 2) << 48 ^ uint64_t(scaleBits) << 13;
    h *= 0x9E3779B97F4A7C15ull;
    return size_t(h >> 40);
}

TQmMiniVecDraw::TQmMiniVecDraw() {
    static uint64_t serials = 0;
    // Serials start at 1, which leaves 0 free to mark a kept run as unusable.
    mSerial = ++serials;
    mEdges.reserve(kInitialEdges);
    mRowHeads.assign(kInitialRows, kNoRow);
    mBuckets.assign(kBuckets, -1);
}

TQmMiniVecDraw::~TQmMiniVecDraw() {
    if (gSharedRasteriser == this) gSharedRasteriser = nullptr;
}

TQmMiniVecDraw* TQmMiniVecDraw::GetShared() { return gSharedRasteriser; }

void TQmMiniVecDraw::SetShared(TQmMiniVecDraw* rasteriser) { gSharedRasteriser = rasteriser; }

void TQmMiniVecDraw::SetTargetChangedHook(TTargetChanged hook) { gTargetChanged = hook; }

void TQmMiniVecDraw::Calibrate() { mCalibrated = true; }

bool TQmMiniVecDraw::Start(float x, float y, std::shared_ptr<TTexture> target) {
    // Splits the origin into whole pixels and quarters: 10.75 gives 10 and 3. For -1.25 the parts
    // are -1 and -1; Render's shift and mask then turn them into pixel -2 with phase 3, the same
    // place.
    mOriginX = int(x);
    mOriginY = int(y);
    mRemainderX = int(4 * x) % 4;
    mRemainderY = int(4 * y) % 4;
    // An alpha target draws textured and untextured pixels through different combiners.
    mAtlasUsable = !target && !TRenderer::GetInstance()->InAlphaTarget();
    if (!target) TRenderer::GetInstance()->SetTexture(nullptr);
    // The same target stays locked and its waiting spans stay queued, so several texts can share
    // one lock. Queued spans hold final pixel positions, so a new origin does not move them.
    if (target == mTarget) return true;
    // Must come before the target is replaced: it writes the waiting spans to the old target and
    // unlocks it.
    Stop();
    mTarget = target;
    if (mTarget) {
        mTargetWidth = mTarget->GetWidth();
        mTargetHeight = mTarget->GetHeight();
        unsigned pitch = 0;
        if (!mTarget->Lock(&mPixels, &pitch)) mPixels = nullptr;
        // Lock gives the pitch in pixels; WritePixels steps through rows in bytes.
        mPitchBytes = pitch * sizeof(TColor32);
    }
    return true;
}

void TQmMiniVecDraw::Stop() {
    // Writes through mPixels, so it has to run before the unlock below.
    Flush();
    if (mTarget && mPixels) {
        mTarget->Unlock();
        if (gTargetChanged) gTargetChanged();
    }
    mTarget.reset();
    mPixels = nullptr;
}

// Outline slots 0 and 1 appear as colours 255 and 254, and colour 1 has tier 3 to itself. The
// other colours share tier 2, so the last SetColor among them decides that tier's table.
int TQmMiniVecDraw::TierOf(int colour) {
    switch (colour) {
    case 255: return 0;
    case 254: return 1;
    case 1: return 3;
    default: return 2;
    }
}

void TQmMiniVecDraw::SetColor(int colour, TColor const& c, float alpha) {
    TColor32* table = mTierColours[TierOf(colour)];
    unsigned const a = unsigned(int(c.a * 255.0f * alpha)) & 0xff;
    TColor32 const rgb(TColor(c.r, c.g, c.b, 1.0f));
    mTierRgb[TierOf(colour)] = rgb;
    mTierAlpha[TierOf(colour)] = a;
    for (int k = 0; k < 32; ++k) {
        TColor32 entry = rgb;
        // Index k stands for k + 1 covered samples of the pixel's 16. With a = 255, k = 0 gives 15
        // and k = 15 gives 255; indexes from 16 up are for pixels where overlapping runs counted
        // more than 16 samples.
        entry.SetAlpha(k < 16 ? ((k + 1) * 16 * a) >> 8 : (255 * a) >> 8);
        table[k] = entry;
    }
}

// --- glyphs ---

void TQmMiniVecDraw::Draw(unsigned char const* program, int x, int y) { Render(program, x, y, true); }

void TQmMiniVecDraw::DrawUncached(unsigned char const* program, int x, int y) {
    Render(program, x, y, false);
}

// Here x and y are quarter pixels from the Start origin. With a remainder of 3 and x = 6 the sum
// is 9: two whole pixels and phase 1.
void TQmMiniVecDraw::Render(unsigned char const* program, int x, int y, bool cache) {
    if (!program) return;
    int const rx = mRemainderX + x, ry = mRemainderY + y;
    mGlyphX = mOriginX + (rx >> 2);
    mPhaseX = rx & 3;
    mGlyphY = mOriginY + (ry >> 2);
    mPhaseY = ry & 3;
    if (cache) {
        // Colours are left out of the key because spans store a tier and a coverage, which are
        // looked up in the current tables on replay. The program is known by its address, so its
        // bytes must stay in place and unchanged while the entry exists.
        TKey key{program, mPhaseX,          mPhaseY, mScaleX, mScaleY, mOutlineWidth[0],
                 mOutlineWidth[1], mItalic, mCos,    mSin};
        // The mask picks a bucket properly only while kBuckets is a power of two.
        size_t const bucket = key.Hash() & (kBuckets - 1);
        for (int32_t e = mBuckets[bucket]; e >= 0; e = mEntries[e].next) {
            if (mEntries[e].key == key) {
                // The atlas serves a glyph from its second draw on; the first draw emits spans
                // while it records them.
                if (!DrawFromAtlas(mEntries[e])) Replay(mEntries[e].firstSpan);
                ++mReplayed;
                return;
            }
        }
        // The entry is added before rasterising, so that firstSpan is the index where this glyph's
        // first recorded span will land. An entry becomes the head of its bucket's chain.
        mEntries.push_back(TCacheEntry{key, uint32_t(mSpans.size()), mBuckets[bucket], TAtlasSlot()});
        mBuckets[bucket] = int32_t(mEntries.size() - 1);
        mRecording = true;
    }
    Rasterise(program);
    ++mRasterised;
    // Coverage 255 ends the glyph's span list. Real spans are capped at 31, so the mark cannot be
    // mistaken for one, and a blank glyph consists of the mark alone.
    if (mRecording) mSpans.push_back(TSpan{0, 0, 0, 255, 0});
    mRecording = false;
}

void TQmMiniVecDraw::Replay(uint32_t firstSpan) {
    for (uint32_t i = firstSpan; i < mSpans.size() && mSpans[i].coverage != 255; ++i) {
        TSpan const& s = mSpans[i];
        // Spans are stored relative to the glyph's pixel, so adding the present pixel position is
        // enough; the quarter-pixel phase is already part of the key.
        EmitLine(s.x0 + mGlyphX, s.x1 + mGlyphX, s.y + mGlyphY, mTierColours[s.tier][s.coverage]);
    }
}

void TQmMiniVecDraw::Rasterise(unsigned char const* program) {
    // Coordinates reach 256 units from the baseline, and 1024 rows per whole step of scale leave
    // room for that on both sides. A y scale of 2.5 gives 3 x 1024 = 3072 rows, of which an
    // upright glyph without outline uses at most 640 each way.
    float const wanted = 1.0f + std::fabs(mScaleY);
    size_t rows = kMaxRows;
    if (wanted <= float(kMaxRows / 1024)) {
        rows = size_t(1024) * size_t(wanted);
    } else {
        static bool logged = false;
        if (!logged) WriteDbg("TQmMiniVecDraw: glyph scale %g too large; the glyph is clipped", double(mScaleY));
        logged = true;
    }
    if (rows > mRowHeads.size()) {
        size_t capacity = mRowHeads.size();
        while (capacity < rows) capacity *= 2;
        // The table only grows, by doubling. Refilling it loses nothing, because scanning the
        // previous glyph has emptied the rows it used.
        mRowHeads.assign(capacity, kNoRow);
    }
    // Row y = 0 sits in the middle of the table, so that negative coordinates have rows as well.
    mRowOffset = int(rows / 2);
    ParseProgram(program);

    mActive = -1;
    // Equal values mean that no run is open; the number itself does not matter.
    mRunStart = mPrevCrossing = -999;
    mCollecting = 0;
    int pixelRow = 0;
    for (int row = mLowRow; row <= mHighRow; ++row) {
        ScanRow(row);
        int const y = row - mRowOffset;
        pixelRow = ((y + mPhaseY) >> 2) + mGlyphY;
        // Four sub-rows make a pixel row, shifted by the phase: with phase 1, the sub-rows -1 to 2
        // belong together and the flush comes after 2.
        if (((y + mPhaseY) & 3) == 3) FlushPixelRow(pixelRow);
    }
    // Sends out a last pixel row that did not get all its sub-rows. If the loop has just flushed
    // it, no tier is dirty and nothing is emitted twice.
    if (mLowRow <= mHighRow) FlushPixelRow(pixelRow);
    mEdges.clear();
}

void TQmMiniVecDraw::ParseProgram(unsigned char const* p) {
    mEdges.clear();
    // Colour 0 belongs to tier 2, so that tier is transparent until the program defines a second
    // colour.
    SetColor(0, TColor(0, 0, 0, 0), 1.0f);
    // An inverted range: if no edge is added, the scan loop runs over no rows.
    mLowRow = 99999;
    mHighRow = -99999;
    int slot = 2, defined = 0, base = 0, fill0 = 0, fill1 = 0;
    float penX = 0, penY = 0;
    // Fill indexes count from the colours defined before the current layer: with 2 defined
    // earlier, index 1 means colour 3. Index 0 stays "no fill", and the cap at 253 keeps clear of
    // the outline colours 254 and 255.
    auto fillColour = [&](int index) { return index ? std::min(index + base, 253) : 0; };
    for (;;) {
        switch (*p++) {
        case TMvecFont::kOpLayer:
            base = defined;
            // Slots 0 and 1 are the outlines, and fills start at 2. Layers beyond the last slot
            // share it.
            slot = std::min(slot + 1, kSlots - 1);
            fill0 = fill1 = 0;
            break;
        case TMvecFont::kOpFill0: fill0 = fillColour(*p++); break;
        case TMvecFont::kOpFill1: fill1 = fillColour(*p++); break;
        case TMvecFont::kOpMove:
            penX = ReadCoordinate(p);
            penY = ReadCoordinate(p);
            break;
        case TMvecFont::kOpLine: {
            // Both reads advance p, so they must stay separate declarators, which run left to
            // right; as arguments of one call their order would be open.
            float x = ReadCoordinate(p), y = ReadCoordinate(p);
            AddSegment(penX, penY, x, y, fill0 ? fill0 : fill1, slot);
            penX = x;
            penY = y;
            break;
        }
        case TMvecFont::kOpCurve: {
            float cx = ReadCoordinate(p), cy = ReadCoordinate(p);
            float x = ReadCoordinate(p), y = ReadCoordinate(p);
            float fromX = penX, fromY = penY;
            // A quadratic curve as three chords, at t = 1/3, 2/3 and 1. From 0 through control 3
            // back to 0, the points are 1.33, 1.33 and 0.
            for (int i = 1; i <= 3; ++i) {
                float t = i / 3.0f;
                float toX = (penX - 2 * cx + x) * t * t + 2 * (cx - penX) * t + penX;
                float toY = (penY - 2 * cy + y) * t * t + 2 * (cy - penY) * t + penY;
                AddSegment(fromX, fromY, toX, toY, fill0 ? fill0 : fill1, slot);
                fromX = toX;
                fromY = toY;
            }
            penX = x;
            penY = y;
            break;
        }
        case TMvecFont::kOpColour: {
            ++defined;
            TColor c(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
            p += 3;
            // Colours are numbered from 1 in the order they appear, so the first replaces what the
            // caller set for colour 1.
            SetColor(defined, c, 1.0f);
            break;
        }
        default: return;  // the end opcode; an unknown opcode ends the program too
        }
    }
}

// One segment: the hexagon of each outline in use, then the fill edge.
void TQmMiniVecDraw::AddSegment(float x0, float y0, float x1, float y1, int fill, int slot) {
    float const length = std::hypot(x1 - x0, y1 - y0);
    for (int o = 0; o < 2; ++o) {
        // A zero length or scale would divide by zero in the offsets below.
        if (mOutlineWidth[o] == 0.0f || length == 0.0f || mScaleX == 0.0f || mScaleY == 0.0f)
            continue;
        // The outline width times four is in quarter pixels. Dividing by the scales cancels the
        // scaling in AddEdge, so with equal scales the outline is equally thick at any glyph size.
        float const w = 4 * mOutlineWidth[o];
        float const a = w * ((y1 - y0) / length) / mScaleY;
        float const b = w * ((x1 - x0) / length) / mScaleX;
        // For a horizontal segment a is 0, and the six points form a bar reaching b above and
        // below the line, with a pointed cap b long at both ends. The caps fill the joints between
        // neighbouring segments.
        float const xs[6] = {x0 + a, x0 - b, x0 - a, x1 - a, x1 + b, x1 + a};
        float const ys[6] = {y0 - b, y0 - a, y0 + b, y1 + b, y1 + a, y1 - b};
        for (int i = 0; i < 6; ++i) AddEdge(xs[i], ys[i], xs[(i + 1) % 6], ys[(i + 1) % 6], 1, o);
    }
    AddEdge(x0, y0, x1, y1, fill, slot);
}

void TQmMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, int colour, int slot) {
    if (mItalic) {
        // The slant is applied before scaling and rotation: a point at y = -3 moves right by 1.
        x0 -= y0 / 3;
        x1 -= y1 / 3;
    }
    x0 *= mScaleX;
    x1 *= mScaleX;
    y0 *= mScaleY;
    y1 *= mScaleY;
    if (mSin != 0.0f) {
        float const rx0 = x0 * mCos - y0 * mSin, ry0 = y0 * mCos + x0 * mSin;
        float const rx1 = x1 * mCos - y1 * mSin, ry1 = y1 * mCos + x1 * mSin;
        x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
    }
    // Edges are stored with the smaller y first. The original direction is remembered, since
    // outlines need it for their winding count.
    bool const swapped = y1 < y0;
    if (swapped) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // The clamp to 2^30 keeps the conversion within an int, with room to add the row offset.
    auto floorRow = [](float y) { return int(std::floor(std::clamp(y, -1073741824.0f, 1073741824.0f))); };
    int const top = floorRow(y0), bottom = floorRow(y1);
    // Such an edge crosses no sub-row: 4.2 to 4.9 has no whole y in it, 4.2 to 5.1 has row 5. The
    // test also means that stored edges have some height, so the slope division is never by zero.
    if (top == bottom) return;
    int const rows = int(mRowHeads.size());
    int row0 = top + mRowOffset, row1 = bottom + mRowOffset;
    // Edges beyond the row table are clipped to it.
    if (row1 < 0 || row0 >= rows) return;
    // The row is clipped but the edge keeps its true ends, so ActivateRowEdges still finds the
    // right x at the table's first row.
    row0 = std::max(row0, 0);
    row1 = std::min(row1, rows - 1);
    TEdge edge;
    edge.ux = x0, edge.uy = y0, edge.lx = x1, edge.ly = y1;
    // An outline edge stores its direction, 1 or 0, in place of a colour.
    edge.colour = uint8_t(slot < 2 ? (swapped ? 1 : 0) : colour);
    edge.slot = uint8_t(slot);
    // Lists are linked by index, because mEdges may move its storage as it grows.
    edge.nextInRow = mRowHeads[row0];
    mEdges.push_back(edge);
    mRowHeads[row0] = int32_t(mEdges.size() - 1);
    mLowRow = std::min(mLowRow, row0);
    mHighRow = std::max(mHighRow, row1);
}

// --- scan conversion ---

void TQmMiniVecDraw::ScanRow(int row) {
    float const y = float(row - mRowOffset);
    // Drop finished edges, advance the others.
    int32_t* link = &mActive;
    while (*link >= 0) {
        TEdge& e = mEdges[*link];
        // An edge that ends exactly on this row still counts here. Together with the skip of edges
        // that start on it, an edge covers uy < y <= ly, so two edges meeting at y = 7 cross row 7
        // once.
        if (e.ly < y) {
            *link = e.nextActive;
        } else {
            e.x += e.slope;
            link = &e.nextActive;
        }
    }
    // Exchange passes until the list is in x order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Steps along the links, so that a swap rewrites whatever points at the pair, including
        // the list head. After a swap the larger edge is next in line and may move on further in
        // the same pass.
        for (int32_t* l = &mActive; *l >= 0 && mEdges[*l].nextActive >= 0; l = &mEdges[*l].nextActive) {
            int32_t a = *l, b = mEdges[a].nextActive;
            if (mEdges[b].x < mEdges[a].x) {
                mEdges[a].nextActive = mEdges[b].nextActive;
                mEdges[b].nextActive = a;
                *l = b;
                swapped = true;
            }
        }
    }
    // Comes after the sort, since new edges are inserted into a list that has to be in order
    // already.
    ActivateRowEdges(row, y);

    std::fill(std::begin(mSlotState), std::end(mSlotState), 0);
    mWinding[0] = mWinding[1] = 0;
    for (int32_t i = mActive; i >= 0; i = mEdges[i].nextActive) {
        TEdge const& e = mEdges[i];
        if (e.uy >= y) continue;
        // The colour between the previous crossing and this one, taken before this edge changes
        // the slots. Runs are therefore closed one crossing late: with a fill of colour 1 crossing
        // at 4 and 11, the first opens a run at 4, the second marks it as colour 1, and the end of
        // the row accumulates 4 to 11.
        int const left = ColourInForce();
        int const crossing = RoundHalfAway(e.x);
        if (left != 0) {
            if (left != mCollecting) {
                if (mRunStart != mPrevCrossing) Accumulate(mRunStart, mPrevCrossing, TierOf(mCollecting));
                mRunStart = mPrevCrossing;
                mCollecting = left;
            }
        } else {
            if (mRunStart != mPrevCrossing) Accumulate(mRunStart, mPrevCrossing, TierOf(mCollecting));
            mRunStart = crossing;
        }
        if (e.slot >= 2) {
            // In a fill slot an edge of the colour in force turns it off, and an edge of another
            // colour switches to that one.
            mSlotState[e.slot] = mSlotState[e.slot] == e.colour ? 0 : e.colour;
        } else {
            mWinding[e.slot] += e.colour ? 1 : -1;
            // Outlines are on wherever the winding is not zero, so overlapping hexagons merge
            // instead of cancelling. The values 255 and 254 are those TierOf maps to tiers 0 and
            // 1.
            mSlotState[e.slot] = mWinding[e.slot] ? 255 - e.slot : 0;
        }
        mPrevCrossing = crossing;
    }
    if (mRunStart != mPrevCrossing) {
        Accumulate(mRunStart, mPrevCrossing, TierOf(mCollecting));
        mRunStart = mPrevCrossing;
    }
}

// Takes the edges that start in this row into the active list, in x order.
void TQmMiniVecDraw::ActivateRowEdges(int row, float y) {
    for (int32_t i = mRowHeads[row]; i >= 0;) {
        TEdge& e = mEdges[i];
        int32_t const next = e.nextInRow;
        e.slope = (e.lx - e.ux) / (e.ly - e.uy);
        // The edge's x at this row, with the horizontal phase added. From (0, 2.5) to (8, 6.5) the
        // slope is 2, so row 3 starts at x = 1 plus the phase.
        e.x = (y - e.uy) * e.slope + e.ux + mPhaseX;
        int32_t* link = &mActive;
        while (*link >= 0 && mEdges[*link].x < e.x) link = &mEdges[*link].nextActive;
        e.nextActive = *link;
        *link = i;
        i = next;
    }
    // Leaves the row table empty for the next glyph, which Rasterise does not clear unless the
    // table grows.
    mRowHeads[row] = kNoRow;
}

// The colour of the highest slot that is on: fills above outlines, later layers above earlier.
int TQmMiniVecDraw::ColourInForce() const {
    for (int s = kSlots - 1; s >= 0; --s)
        if (mSlotState[s]) return mSlotState[s];
    return 0;
}

// Adds quarter columns a to b (both included) of one sub-scan-line to a tier's coverage row,
// as a difference row that the pixel-row flush sums up.
void TQmMiniVecDraw::Accumulate(int a, int b, int tier) {
    // Writes where coverage starts and stops, not the cells between. Counting cells from
    // kCellOrigin, columns 5 to 10 add 3 and 1 to cells 1 and 2 and take 1 and 3 from cells 2 and
    // 3; the running sums are 3, 3 and 0, three columns covered in both pixels.
    int ca = (a + 4 * kCellOrigin) >> 2, cb = (b + 4 * kCellOrigin + 1) >> 2;
    int fa = (a + 4 * kCellOrigin) & 3, fb = (b + 4 * kCellOrigin + 1) & 3;
    if (cb < 0 || ca > kCells - 1) return;
    if (ca < 0) ca = 0, fa = 0;
    // The writes below reach cb + 1, which can equal kCells, so a coverage row must hold at least
    // one cell beyond that count.
    if (cb > kCells - 1) cb = kCells - 1, fb = 0;
    uint8_t* cells = mCoverage[tier];
    cells[ca] += 4 - fa;
    cells[ca + 1] += fa;
    // Negative steps wrap around in the unsigned byte; the running sum is a byte as well and comes
    // out right.
    cells[cb] -= 4 - fb;
    cells[cb + 1] -= fb;
    mDirty[tier] = true;
    mLowCell = std::min(mLowCell, ca);
    mHighCell = std::max(mHighCell, cb + 1);
}

void TQmMiniVecDraw::FlushPixelRow(int pixelRow) {
    for (int tier = 0; tier < kTiers; ++tier) {
        if (!mDirty[tier]) continue;
        mDirty[tier] = false;
        uint8_t* cells = mCoverage[tier];
        uint8_t sum = 0;
        int previous = 255, begin = mLowCell;
        auto emit = [&](int end) {
            // The colour tables have 32 entries, so heavier overlaps use the last one.
            int const coverage = std::min(previous, 31);
            int16_t const x0 = int16_t(begin - kCellOrigin), x1 = int16_t(end - kCellOrigin);
            if (mRecording)
                mSpans.push_back(TSpan{x0, x1, int16_t(pixelRow - mGlyphY), uint8_t(coverage), uint8_t(tier)});
            EmitLine(x0 + mGlyphX, x1 + mGlyphX, pixelRow, mTierColours[tier][coverage]);
        };
        for (int cell = mLowCell; cell <= mHighCell; ++cell) {
            sum = uint8_t(sum + cells[cell]);
            // Cleared while it is read, so the next pixel row starts from zero.
            cells[cell] = 0;
            // An empty cell wraps to 255, which stands for "no span", and 16 samples become index
            // 15. Neighbours with equal values join into one span.
            int const value = uint8_t(sum - 1);
            if (value != previous) {
                if (previous != 255) emit(cell);
                begin = cell;
                previous = value;
            }
        }
        if (previous != 255) emit(mHighCell + 1);
    }
    // Reset after all the tiers, which share these bounds. The empty range lets the next
    // Accumulate set both ends.
    mLowCell = kCells - 1;
    mHighCell = 0;
}

bool TQmMiniVecDraw::CoverageIsClear() const {
    for (auto const& row : mCoverage)
        for (uint8_t cell : row)
            if (cell) return false;
    return true;
}

// --- output ---

void TQmMiniVecDraw::EmitLine(int x0, int x1, int y, TColor32 colour) {
    // Any span spoils the run being collected, since KeepRun can store nothing but atlas quads.
    ++mRunBreaks;
    // Drawn in order: glyphs from the atlas before these spans.
    if (!mAtlasQuads.empty()) DrawAtlasQuads();
    if (mPending.size() >= kMaxPendingSpans) Flush();
    mPending.push_back(TPendingSpan{x0, x1, y, colour});
}

void TQmMiniVecDraw::Flush() {
    // At most one queue holds anything: EmitLine draws the quads before it queues a span, and
    // DrawFromAtlas flushes the spans before it queues a quad.
    if (!mAtlasQuads.empty()) DrawAtlasQuads();
    if (mPending.empty()) return;
    if (mTarget) {
        if (mPixels) WritePixels();  // a target that could not be locked drops its spans
    } else {
        DrawPendingOnScreen();
    }
    mPending.clear();
}

// Each span as a rectangle over exactly its pixels, all in one untextured draw: the pixels and
// colours a one-pixel line through the pixel centres would give, in far fewer calls.
void TQmMiniVecDraw::DrawPendingOnScreen() {
    // Six corners a span, as two triangles. Spans exclude x1, so a span from 3 to 5 covers the
    // pixels 3 and 4.
    mQuads.resize(mPending.size() * 6);
    TPreScaledTransformedLitVert* v = mQuads.data();
    for (TPendingSpan const& span : mPending) {
        float const left = float(span.x0), right = float(span.x1);
        float const top = float(span.y), bottom = top + 1.0f;
        TVec2 const corners[6] = {{left, top},  {right, top},    {right, bottom},
                                  {left, top},  {right, bottom}, {left, bottom}};
        for (TVec2 const& corner : corners) {
            v->pos = TVec3(corner.x, corner.y, 0.1f);
            v->rhw = 0.5f;
            v->diffuse = span.colour;
            ++v;
        }
    }
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture(nullptr);
    TVertexSet set(mQuads.data(), unsigned(mQuads.size()));
    renderer->DrawVertices(TRenderer::kDrawTriangles, set);
}

// --- the glyph atlas ---

namespace {

// A texel of coverage level k at full alpha: the colour tables' alpha for a = 255. Drawn with
// the vertex alpha a, it comes within one level of the table's alpha for a.
uint8_t CoverageAlpha(int k) { return uint8_t(k < 16 ? ((k + 1) * 16 * 255) >> 8 : (255 * 255) >> 8); }

}  // namespace

// Returning false tells Render to replay the spans. True means the quad is queued or the glyph has
// nothing to show.
bool TQmMiniVecDraw::DrawFromAtlas(TCacheEntry& entry) {
    if (!mAtlasUsable || mAtlasFailed) return false;
    TAtlasSlot& slot = entry.atlas;
    // A place from before the last atlas reset is no longer valid. Glyphs marked as spans only
    // keep that mark, as a reset changes neither their tiers nor their size.
    if (slot.generation != mAtlasGeneration && slot.state != TAtlasSlot::kSpansOnly)
        slot.state = TAtlasSlot::kUnplaced;
    if (slot.state == TAtlasSlot::kUnplaced) PlaceInAtlas(entry);
    if (slot.state == TAtlasSlot::kEmpty) return true;
    if (slot.state != TAtlasSlot::kPlaced) return false;
    if (!mPending.empty()) Flush();  // spans drawn before this glyph come first
    // Kept runs are checked against the colour of colour 1's tier alone, so a glyph in another
    // tier must not become part of one.
    if (slot.tier != TierOf(1)) ++mRunBreaks;
    float const left = float(mGlyphX + slot.left), top = float(mGlyphY + slot.top);
    float const right = left + float(slot.width), bottom = top + float(slot.height);
    float const scale = 1.0f / float(kAtlasSize);
    float const u0 = float(slot.u) * scale, v0 = float(slot.v) * scale;
    float const u1 = float(slot.u + slot.width) * scale, v1 = float(slot.v + slot.height) * scale;
    // The texel carries only coverage; colour and alpha come from the vertex. One place in the
    // atlas thus serves the glyph in any colour.
    TColor32 colour = mTierRgb[slot.tier];
    colour.SetAlpha(uint8_t(mTierAlpha[slot.tier]));
    struct Corner {
        float x, y, u, v;
    } const corners[4] = {{left, top, u0, v0}, {right, top, u1, v0}, {right, bottom, u1, v1}, {left, bottom, u0, v1}};
    size_t const start = mAtlasQuads.size();
    mAtlasQuads.resize(start + 4);
    TTransformedLitVert* vert = mAtlasQuads.data() + start;
    for (Corner const& c : corners) {
        vert->pos = TVec3(c.x, c.y, 0.1f);
        vert->rhw = 0.5f;
        vert->diffuse = colour;
        vert->uv = TVec2(c.u, c.v);
        ++vert;
    }
    return true;
}

// The glyph's spans into a free place of the atlas; a full atlas starts over. Glyphs with
// spans in more than one tier, or too large, stay with their spans.
void TQmMiniVecDraw::PlaceInAtlas(TCacheEntry& entry) {
    TAtlasSlot& slot = entry.atlas;
    // Set first, so that the early returns below leave the glyph drawn by its spans.
    slot.state = TAtlasSlot::kSpansOnly;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN, tier = -1;
    for (uint32_t i = entry.firstSpan; i < mSpans.size() && mSpans[i].coverage != 255; ++i) {
        TSpan const& span = mSpans[i];
        // A quad has a single vertex colour, so it cannot show two tiers.
        if (tier >= 0 && span.tier != tier) return;
        tier = span.tier;
        left = std::min(left, int(span.x0));
        right = std::max(right, int(span.x1));
        top = std::min(top, int(span.y));
        bottom = std::max(bottom, int(span.y) + 1);
    }
    if (tier < 0 || right <= left) {
        slot.state = TAtlasSlot::kEmpty;
        return;
    }
    int const width = right - left, height = bottom - top;
    if (width + 1 > kAtlasSize || height + 1 > kAtlasSize) return;
    // Glyphs are placed left to right on shelves. When the row is full, a new shelf starts below
    // the tallest glyph of the last one.
    if (mShelfX + width + 1 > kAtlasSize) {
        mShelfX = 0;
        mShelfY += mShelfHeight;
        mShelfHeight = 0;
    }
    if (mShelfY + height + 1 > kAtlasSize) {
        ResetAtlas();
        // The reset may draw queued quads, and that can find the atlas unusable.
        if (mAtlasFailed) return;
    }
    if (mAtlasAlpha.empty()) mAtlasAlpha.assign(size_t(kAtlasSize) * kAtlasSize, 0);
    // Filled in after a possible reset, so that the slot gets the new generation and the new shelf
    // position.
    slot = TAtlasSlot{TAtlasSlot::kPlaced, uint8_t(tier), int16_t(left),    int16_t(top), int16_t(width),
                      int16_t(height),     int16_t(mShelfX), int16_t(mShelfY), mAtlasGeneration};
    for (uint32_t i = entry.firstSpan; i < mSpans.size() && mSpans[i].coverage != 255; ++i) {
        TSpan const& span = mSpans[i];
        // Shifted by -left, so that the loop can index the row directly with the span's x.
        uint8_t* row = mAtlasAlpha.data() + size_t(mShelfY + span.y - top) * kAtlasSize + mShelfX - left;
        for (int x = span.x0; x < span.x1; ++x) row[x] = uint8_t(CoverageAlpha(span.coverage));
    }
    MarkAtlasDirty(TRect(mShelfX, mShelfY, mShelfX + width, mShelfY + height));
    // The extra texel, like the one added to the shelf height, keeps neighbouring glyphs apart.
    mShelfX += width + 1;
    mShelfHeight = std::max(mShelfHeight, height + 1);
}

void TQmMiniVecDraw::MarkAtlasDirty(TRect const& changed) {
    // One box holds what the atlas texture still lacks, the other what neither that texture nor a
    // band has yet.
    for (TRect* box : {&mAtlasDirty, &mUnbanded}) {
        if (box->IsEmpty())
            *box = changed;
        else
            box->Union(*box, changed);
    }
}

// Forgets every placed glyph (they are placed again when next drawn) once the quads that use
// the old contents are drawn.
void TQmMiniVecDraw::ResetAtlas() {
    if (!mAtlasQuads.empty()) DrawAtlasQuads();
    ++mRunBreaks;
    // A new number makes old slots, bands and kept runs stale at once, without visiting them.
    ++mAtlasGeneration;
    mShelfX = mShelfY = mShelfHeight = 0;
    std::fill(mAtlasAlpha.begin(), mAtlasAlpha.end(), uint8_t(0));
    MarkAtlasDirty(TRect(0, 0, kAtlasSize, kAtlasSize));
}

bool TQmMiniVecDraw::UploadAtlas(TRect const& rect) { return CopyAtlasTexels(*mAtlas, rect, rect.top); }

// The texels of the rectangle go to `to` with their top row at row toTop, a band of rows at a
// time, so that their colours never need more memory than a band's.
bool TQmMiniVecDraw::CopyAtlasTexels(TTexture& to, TRect const& rect, int32_t toTop) {
    constexpr int32_t kBandRows = 32;
    if (mAtlasAlpha.empty()) mAtlasAlpha.assign(size_t(kAtlasSize) * kAtlasSize, 0);
    int32_t const width = rect.Width();
    std::vector<TColor32> band(size_t(width) * size_t(std::min(kBandRows, rect.Height())));
    for (int32_t top = rect.top; top < rect.bottom; top += kBandRows) {
        int32_t const bottom = std::min(top + kBandRows, rect.bottom);
        for (int32_t y = top; y < bottom; ++y) {
            uint8_t const* alpha = mAtlasAlpha.data() + size_t(y) * kAtlasSize + size_t(rect.left);
            TColor32* texel = band.data() + size_t(y - top) * size_t(width);
            for (int32_t x = 0; x < width; ++x) texel[x] = TColor32(255, 255, 255, alpha[x]);
        }
        // Moves atlas rows to their place in the destination: with rect.top = 100 and toTop = 0,
        // rows 100 to 131 land in 0 to 31.
        int32_t const shift = toTop - rect.top;
        if (!to.UpdateRect(TRect(rect.left, top + shift, rect.right, bottom + shift), band.data(), unsigned(width)))
            return false;
    }
    return true;
}

bool TQmMiniVecDraw::AtlasBusy() const {
    // True while the frame in which the atlas texture was last drawn from has not ended.
    // PrepareAtlas then tries to put new glyphs into a band and leave that texture alone.
    return mAtlasDrawnInFrame == TRenderer::GetInstance()->GetFramesEnded();
}

// The rows of the glyphs placed since the last upload or band, whole, into a band of their own;
// false when there is no band to be had, and the atlas texture is to be filled instead.
bool TQmMiniVecDraw::BandUnbanded() {
    if (mUnbanded.IsEmpty()) return true;
    if (mBands.size() >= kMaxBands) return false;
    int32_t const top = mUnbanded.top, bottom = mUnbanded.bottom;
    // A power of two high, so that the surface holds the rows at its top.
    unsigned height = 1;
    while (height < unsigned(bottom - top)) height *= 2;
    std::shared_ptr<TTexture> texture = TTexture::Create(kAtlasSize, height, true);
    TTextureData* surface = texture ? texture->GetTextureData() : nullptr;
    // DrawQuadRun computes texture coordinates from the surface size alone, so the surface must be
    // exactly as wide as the atlas and start at its corner.
    if (!surface || surface->mSurfaceWidth != kAtlasSize || surface->mSurfaceHeight < unsigned(bottom - top) ||
        surface->mOffsetX != 0 || surface->mOffsetY != 0 ||
        !CopyAtlasTexels(*texture, TRect(0, top, kAtlasSize, bottom), 0))
        return false;
    mBands.push_back(TAtlasBand{top, bottom, surface->mSurfaceHeight, mAtlasGeneration, std::move(texture)});
    // The glyphs are in a band now but remain in mAtlasDirty, as the atlas texture still has to
    // receive them.
    mUnbanded = TRect();
    return true;
}

// The newest band of this atlas generation holding all of the quad's texels, whose copy of them
// is the newest; null when the atlas texture itself holds them.
TQmMiniVecDraw::TAtlasBand const* TQmMiniVecDraw::BandOf(TTransformedLitVert const* quad) const {
    if (mBands.empty()) return nullptr;
    float top = quad[0].uv.y, bottom = quad[0].uv.y;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, quad[i].uv.y);
        bottom = std::max(bottom, quad[i].uv.y);
    }
    float const firstRow = top * float(kAtlasSize), endRow = bottom * float(kAtlasSize);
    for (auto band = mBands.rbegin(); band != mBands.rend(); ++band) {
        if (band->generation == mAtlasGeneration && float(band->top) <= firstRow && endRow <= float(band->bottom))
            return &*band;
    }
    return nullptr;
}

void TQmMiniVecDraw::DrawAtlasQuads() {
    // Drawing empties the queue, so the start index that BeginRun noted no longer holds; counting
    // a break makes KeepRun refuse.
    ++mRunBreaks;
    if (!PrepareAtlas()) {
        // These glyphs are lost for this draw only; from now on every glyph goes by its spans.
        mAtlasQuads.clear();
        return;
    }
    // The glyphs as rectangles in viewport pixels.
    TRect viewport;
    TRenderer::GetInstance()->GetViewport(&viewport);
    for (TTransformedLitVert& corner : mAtlasQuads) {
        corner.pos.x -= float(viewport.left);
        corner.pos.y -= float(viewport.top);
    }
    DrawGlyphQuads(mAtlasQuads.data(), mAtlasQuads.size());
    mAtlasQuads.clear();
}

// Makes the atlas texture when there is none yet and sends it the glyphs added since the last
// upload; false when the atlas cannot be used.
bool TQmMiniVecDraw::PrepareAtlas() {
    if (!mAtlas) {
        mAtlas = TTexture::Create(kAtlasSize, kAtlasSize, true);
        TTextureData* surface = mAtlas ? mAtlas->GetTextureData() : nullptr;
        if (!surface || surface->mSurfaceWidth != kAtlasSize || surface->mSurfaceHeight != kAtlasSize ||
            surface->mOffsetX != 0 || surface->mOffsetY != 0) {
            WriteDbg("TQmMiniVecDraw: no glyph atlas texture; glyphs are drawn as spans");
            mAtlasFailed = true;
        }
        // A new texture gets all of the atlas once; after that only the glyphs added since.
        MarkAtlasDirty(TRect(0, 0, kAtlasSize, kAtlasSize));
    }
    if (!mAtlasFailed && !mAtlasDirty.IsEmpty()) {
        // New glyphs are readable from the band, so the dirty box stays for a later upload.
        if (AtlasBusy() && BandUnbanded()) return true;
        if (UploadAtlas(mAtlasDirty)) {
            // The upload drew what was waiting, so the bands are drawn from no more.
            mAtlasDirty = mUnbanded = TRect();
            mBands.clear();
        } else {
            WriteDbg("TQmMiniVecDraw: the glyph atlas could not be filled; glyphs are drawn as spans");
            mAtlasFailed = true;
        }
    }
    return !mAtlasFailed;
}

// Glyph quads in viewport pixels in one set, which the renderer joins with the glyphs of later
// texts into one draw.
void TQmMiniVecDraw::DrawGlyphQuads(TTransformedLitVert* corners, size_t count) {
    TRenderer* renderer = TRenderer::GetInstance();
    int32_t const filter = renderer->GetFilter();
    // The caller's filter is put back at the end of the method.
    renderer->SetFilter(0);  // texel for pixel, nothing blended in from the neighbours
    // In their order, a run of quads at a time that one texture holds the texels of.
    for (size_t start = 0, end; start < count; start = end) {
        TAtlasBand const* band = BandOf(corners + start);
        // Compares bands and stops at the first quad from another texture, so quads are split into
        // draws but never reordered.
        for (end = start + 4; end < count && BandOf(corners + end) == band;) end += 4;
        DrawQuadRun(band, corners + start, std::min(end, count) - start);
    }
    renderer->SetTexture(nullptr);
    renderer->SetFilter(filter);
}

// From a band, the quads' texture coordinates move to the band's rows.
void TQmMiniVecDraw::DrawQuadRun(TAtlasBand const* band, TTransformedLitVert* corners, size_t count) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!band) {
        renderer->SetTexture(mAtlas);
        renderer->DrawVertices(TRenderer::kDrawRects, TVertexSet(corners, unsigned(count)));
        // Noted for the atlas texture only; drawing from a band does not make the atlas busy.
        mAtlasDrawnInFrame = renderer->GetFramesEnded();
        return;
    }
    // Works on a copy, because the corners may belong to a kept run whose coordinates must go on
    // referring to the atlas. Atlas row 110 in a band with top 100 and surface height 32 becomes
    // 10 / 32 = 0.3125.
    mBandQuads.assign(corners, corners + count);
    for (TTransformedLitVert& corner : mBandQuads)
        corner.uv.y = (corner.uv.y * float(kAtlasSize) - float(band->top)) / float(band->surfaceHeight);
    renderer->SetTexture(band->texture);
    renderer->DrawVertices(TRenderer::kDrawRects, TVertexSet(mBandQuads.data(), unsigned(count)));
}

// --- runs of atlas glyphs ---

void TQmMiniVecDraw::BeginRun() {
    // Quads queued from here on belong to the run. Call this before the text's first glyph and
    // KeepRun after its last, with nothing drawn out in between.
    mRunQuads = mAtlasQuads.size();
    mRunBreaksAtStart = mRunBreaks;
    mRunGlyphsAtStart = mRasterised + mReplayed;
}

bool TQmMiniVecDraw::KeepRun(TAtlasRun& run, float scale, float penX, float penY) {
    // Invalid until the end of the method, so a refused run cannot be replayed.
    run.rasteriser = 0;
    if (mRunBreaks != mRunBreaksAtStart || !mAtlasUsable || mAtlasFailed) return false;
    TRect viewport;
    TRenderer::GetInstance()->GetViewport(&viewport);
    TColor32 colour = mTierRgb[TierOf(1)];
    colour.SetAlpha(uint8_t(mTierAlpha[TierOf(1)]));
    // Takes over the old run's storage to reuse its capacity.
    std::vector<TTransformedLitVert> quads = std::move(run.quads);
    // The quads as the renderer is to get them, in viewport pixels.
    quads.assign(mAtlasQuads.begin() + std::ptrdiff_t(mRunQuads), mAtlasQuads.end());
    for (TTransformedLitVert& corner : quads) {
        corner.pos.x -= float(viewport.left);
        corner.pos.y -= float(viewport.top);
    }
    // Stores whatever could change the quads, for ReplayRun to compare, and the scales and glyph
    // count that a replay puts into effect. The positions are relative to the viewport, so its
    // corner is stored too.
    run = TAtlasRun{mSerial,         mAtlasGeneration, scale,          penX,          penY,
                    mCos,            mSin,             mOutlineWidth[0], mOutlineWidth[1], mOriginX,
                    mOriginY,        mRemainderX,      mRemainderY,    viewport.left, viewport.top,
                    colour,          mItalic,          mRasterised + mReplayed - mRunGlyphsAtStart,
                    mScaleX,         mScaleY,          std::move(quads)};
    return true;
}

bool TQmMiniVecDraw::ReplayRun(TAtlasRun& run, float scale, float penX, float penY) {
    // A false result means the caller has to draw the glyphs one by one. Texture coordinates are
    // good for one rasteriser and one atlas generation only.
    if (run.rasteriser != mSerial || run.generation != mAtlasGeneration || !mAtlasUsable || mAtlasFailed)
        return false;
    TRect viewport;
    TRenderer::GetInstance()->GetViewport(&viewport);
    TColor32 colour = mTierRgb[TierOf(1)];
    colour.SetAlpha(uint8_t(mTierAlpha[TierOf(1)]));
    if (!SameBits(run.scale, scale) || !SameBits(run.penX, penX) || !SameBits(run.penY, penY) ||
        !SameBits(run.cosine, mCos) || !SameBits(run.sine, mSin) || !SameBits(run.outline0, mOutlineWidth[0]) ||
        !SameBits(run.outline1, mOutlineWidth[1]) || run.originX != mOriginX || run.originY != mOriginY ||
        run.remainderX != mRemainderX || run.remainderY != mRemainderY || run.viewportX != viewport.left ||
        run.viewportY != viewport.top || uint32_t(run.colour) != uint32_t(colour) || run.italic != mItalic)
        return false;
    // A run without quads, such as blanks, still succeeds and draws nothing.
    if (!run.quads.empty()) {
        // In the order the glyphs would have gone: spans and glyph quads pending first.
        if (!mPending.empty()) Flush();
        if (!mAtlasQuads.empty()) DrawAtlasQuads();
        if (!PrepareAtlas()) return false;
        DrawGlyphQuads(run.quads.data(), run.quads.size());
    }
    // Leaves the scales as they were when the run was kept, as drawing its glyphs would have done.
    mScaleX = run.scaleX;
    mScaleY = run.scaleY;
    mReplayed += run.glyphs;
    return true;
}

void TQmMiniVecDraw::WritePixels() {
    int const width = int(mTargetWidth), height = int(mTargetHeight);
    for (TPendingSpan const& span : mPending) {
        int const y = span.y;
        if (y < 0 || y >= height) continue;
        int x0 = span.x0;
        if (x0 >= width) continue;
        x0 = std::max(x0, 0);
        int const x1 = std::min(span.x1, width);
        TColor32 const source = span.colour;
        unsigned const a = source.Alpha();
        // Besides saving work, this keeps s above zero in the division below when the pixel is
        // transparent too.
        if (mAccumulate && a == 0) continue;
        auto* row = reinterpret_cast<TColor32*>(reinterpret_cast<unsigned char*>(mPixels) + size_t(y) * mPitchBytes);
        for (int x = x0; x < x1; ++x) {
            TColor32& pixel = row[x];
            if (mReplace) {
                pixel = source;
            } else if (mAccumulate) {
                // Averages the colours by their alphas and adds the alphas: 100 and 200, both at
                // alpha 100, give 150 at alpha 200.
                unsigned const d = pixel.Alpha(), s = a + d;
                auto mix = [&](unsigned dst, unsigned src) { return (dst * d + src * a) / s; };
                pixel = TColor32(mix(pixel.Red(), source.Red()), mix(pixel.Green(), source.Green()),
                                 mix(pixel.Blue(), source.Blue()), std::min(s, 255u));
            } else {
                // Blends by the source alpha and keeps the target's own: 255 over 0 with a = 51
                // gives 51.
                auto mix = [&](unsigned dst, unsigned src) { return (dst * (255 - a) + src * a) / 255; };
                pixel = TColor32(mix(pixel.Red(), source.Red()), mix(pixel.Green(), source.Green()),
                                 mix(pixel.Blue(), source.Blue()), pixel.Alpha());
            }
        }
    }
}

void DrawBox(TQmMiniVecDraw* rasteriser, int x0, int y0, int x1, int y1, int x, int y) {
    if (!rasteriser) return;
    // The program takes 28 bytes: 2 for the fill, 5 for each of five points and 1 for the end.
    unsigned char program[32];
    unsigned char* p = program;
    auto put = [&](int v) {
        // Font coordinates carry 7 bits of fraction, so the box is limited to -256 up to just
        // under 256.
        auto u = uint16_t(int16_t(std::clamp(v * 128, -32768, 32767)));
        *p++ = u & 0xff;
        *p++ = u >> 8;
    };
    auto point = [&](unsigned char op, int px, int py) {
        *p++ = op;
        put(px);
        put(py);
    };
    *p++ = TMvecFont::kOpFill0;
    *p++ = 1;
    point(TMvecFont::kOpMove, x0, y0);
    point(TMvecFont::kOpLine, x1, y0);
    point(TMvecFont::kOpLine, x1, y1);
    point(TMvecFont::kOpLine, x0, y1);
    point(TMvecFont::kOpLine, x0, y0);
    *p++ = TMvecFont::kOpEnd;
    // Must not be cached: the key would hold the address of this stack buffer, which later calls
    // may reuse for another box.
    rasteriser->DrawUncached(program, x, y);
}
