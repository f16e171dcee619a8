// TQmMiniVecDraw: the text rasteriser. It turns glyph programs (see mvecfont.h) into
// anti-aliased pixels with quarter-pixel precision in both directions: edges are collected per
// quarter-pixel scan line, filled even-odd per shape layer, widened into outlines where asked,
// and coverage is summed over 4 x 4 sub-samples. Each pixel row leaves as spans of equal
// coverage, drawn as one-pixel-high rectangles through the renderer (all spans up to a flush in
// one call) or blended into the pixels of a locked texture. Every glyph drawn is remembered as its spans, so drawing it again at the same
// sub-pixel phase and style replays them; on the screen it goes on as a quad of the glyph atlas,
// and the text drawing keeps a run's quads to draw the run again without its glyphs' look-ups.
//
// The platform data makes one rasteriser when the display is first set, calibrates it and
// registers it with SetShared; the text drawing uses the shared one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/vecmath.h"
#include "graphics/vertexset.h"

class TTexture;

class TQmMiniVecDraw {
public:
    TQmMiniVecDraw();
    ~TQmMiniVecDraw();
    TQmMiniVecDraw(TQmMiniVecDraw const&) = delete;
    TQmMiniVecDraw& operator=(TQmMiniVecDraw const&) = delete;

    // Called once right after construction. Spans are drawn over whole pixels, so there is no
    // pixel-centre offset left to set; the call only records that it was made.
    void Calibrate();
    // Sets the drawing origin in pixels and the target (null: the screen). Always true.
    bool Start(float x, float y, std::shared_ptr<TTexture> target);
    // Fills the colour table of the tier that colour number belongs to.
    void SetColor(int colour, TColor const& c, float alpha);
    // Renders one glyph program at (x, y) quarter pixels from the origin.
    void Draw(unsigned char const* program, int x, int y);
    // The same, never cached: for programs built in temporary buffers.
    void DrawUncached(unsigned char const* program, int x, int y);
    void Flush();
    // Flushes and releases a texture target.
    void Stop();

    // The rasteriser the text drawing uses; null until the platform registers one.
    static TQmMiniVecDraw* GetShared();
    static void SetShared(TQmMiniVecDraw* rasteriser);

    // Called after glyphs were blended into a texture, so the screen is drawn again. The window
    // manager stands above the text layer and hands it in; null calls nothing.
    using TTargetChanged = void (*)();
    static void SetTargetChangedHook(TTargetChanged hook);

    // A run of glyphs drawn from the glyph atlas, kept so that the text drawing can draw the same
    // run again by its quads alone instead of looking up each glyph: valid while this rasteriser's
    // atlas holds the glyphs where it did and every setting they were drawn with is the same.
    struct TAtlasRun {
        uint64_t rasteriser = 0;  // the rasteriser's serial number; 0 when nothing is kept
        uint32_t generation = 0;
        float scale = 0, penX = 0, penY = 0;  // the caller's drawing scale and pen at the start
        float cosine = 1, sine = 0, outline0 = 0, outline1 = 0;
        int32_t originX = 0, originY = 0, remainderX = 0, remainderY = 0, viewportX = 0, viewportY = 0;
        TColor32 colour;  // with the alpha
        bool italic = false;
        unsigned glyphs = 0;
        float scaleX = 1, scaleY = 1;  // as the run's last glyph left them
        std::vector<TTransformedLitVert> quads;  // as the renderer got them, in viewport pixels
        float endPenX = 0, endPenY = 0, advance = 0;  // the caller's, after the run
    };
    // Marks the start of a run of glyphs for KeepRun.
    void BeginRun();
    // Keeps the glyphs drawn since BeginRun in `run` when they all came from the atlas in the
    // colour of colour number 1 with nothing else drawn in between; otherwise empties it. scale
    // and the pen are what the caller drew the run with; false when nothing was kept.
    bool KeepRun(TAtlasRun& run, float scale, float penX, float penY);
    // Draws a kept run again when the settings in force are the ones it was kept with, counting
    // its glyphs as replayed; false leaves the run to be drawn glyph by glyph.
    bool ReplayRun(TAtlasRun& run, float scale, float penX, float penY);

    // Glyphs rasterised and glyphs replayed from the span cache so far.
    unsigned GetRasterisedCount() const { return mRasterised; }
    unsigned GetReplayedCount() const { return mReplayed; }
    // True when every coverage cell is zero, as it must be between pixel rows.
    bool CoverageIsClear() const;

    // Set by the caller before Draw.
    float mScaleX = 1.0f, mScaleY = 1.0f;
    float mCos = 1.0f, mSin = 0.0f;
    float mOutlineWidth[2] = {0.0f, 0.0f};  // pixels; 0 = no outline
    bool mItalic = false;
    bool mReplace = false;     // texture pixels take the span's colour and alpha
    bool mAccumulate = false;  // texture pixels gather colour weighted by alpha

private:
    // Spans held before a flush at most (a flush also comes with Stop).
    static constexpr size_t kMaxPendingSpans = 1 << 16;
    static constexpr int kCells = 3200;
    static constexpr int kCellOrigin = 1600;
    static constexpr int kTiers = 4;
    static constexpr int kBuckets = 4096;  // a power of two: the bucket is the hash's low bits
    static constexpr int kSlots = 16;

    struct TEdge {
        float ux, uy, lx, ly;  // upper and lower end, quarter pixels
        int32_t nextInRow = -1;
        int32_t nextActive = -1;
        float x = 0, slope = 0;
        uint8_t colour = 0, slot = 0;
    };
    struct TKey {
        unsigned char const* program;
        int32_t phaseX, phaseY;
        float scaleX, scaleY, outline0, outline1;
        bool italic;
        float cosine, sine;
        bool operator==(TKey const& o) const;
        // Mixes the program with the phases and the scale, so that one glyph at its sixteen
        // phases (and sizes) spreads over buckets instead of chaining in one.
        size_t Hash() const;
    };
    // Where a cached glyph's coverage lies in the atlas, as of atlas generation `generation`.
    struct TAtlasSlot {
        enum EState : uint8_t { kUnplaced, kPlaced, kEmpty, kSpansOnly };
        EState state = kUnplaced;
        uint8_t tier = 0;
        int16_t left = 0, top = 0, width = 0, height = 0;  // the spans' box, glyph-relative
        int16_t u = 0, v = 0;                              // its corner in the atlas
        uint32_t generation = 0;
    };
    struct TCacheEntry {
        TKey key;
        uint32_t firstSpan;
        int32_t next;
        TAtlasSlot atlas;
    };
    struct TSpan {
        int16_t x0, x1, y;
        uint8_t coverage, tier;  // coverage 255 ends a glyph's spans
    };

    void Render(unsigned char const* program, int x, int y, bool cache);
    // Draws a cached glyph from the atlas when it can be; false leaves it to its spans.
    bool DrawFromAtlas(TCacheEntry& entry);
    void PlaceInAtlas(TCacheEntry& entry);
    void ResetAtlas();
    void DrawAtlasQuads();
    bool PrepareAtlas();
    void DrawGlyphQuads(TTransformedLitVert* corners, size_t count);
    void Replay(uint32_t firstSpan);
    void Rasterise(unsigned char const* program);
    void ParseProgram(unsigned char const* program);
    void AddSegment(float x0, float y0, float x1, float y1, int fill, int slot);
    void AddEdge(float x0, float y0, float x1, float y1, int colour, int slot);
    void ScanRow(int row);
    void ActivateRowEdges(int row, float y);
    int ColourInForce() const;
    void Accumulate(int a, int b, int tier);
    void FlushPixelRow(int pixelRow);
    void EmitLine(int x0, int x1, int y, TColor32 colour);
    void WritePixels();
    static int TierOf(int colour);

    // Spans waiting for the renderer or the pixel writer, in pixels of the whole target, so that
    // the text drawing adds the viewport's corner to viewport positions: pixels x0 .. x1 - 1 of
    // row y.
    struct TPendingSpan {
        int x0, x1, y;
        TColor32 colour;
    };
    std::vector<TPendingSpan> mPending;
    std::vector<TPreScaledTransformedLitVert> mQuads;  // the screen's triangles, two per span
    void DrawPendingOnScreen();

    // The glyph atlas: coverage alphas of cached single-tier glyphs, packed in shelves, kept in
    // memory one byte a texel and sent to the texture (white of those alphas) before the quads
    // that need it are drawn.
    static constexpr int kAtlasSize = 512;
    std::shared_ptr<TTexture> mAtlas;
    std::vector<uint8_t> mAtlasAlpha;
    int mShelfX = 0, mShelfY = 0, mShelfHeight = 0;
    TRect mAtlasDirty;  // the texels changed since the last upload; empty when none
    void MarkAtlasDirty(TRect const& changed);
    bool UploadAtlas(TRect const& rect);
    bool CopyAtlasTexels(TTexture& to, TRect const& rect, int32_t toTop);
    // Glyphs placed while quads drawn from the atlas texture in the same frame still wait for
    // the GL: changing the texture under them would make the GL finish them first, and a frame
    // that shows new text would wait once for every text. Instead the atlas rows that hold the
    // new glyphs are copied into a texture of their own, a band, which their quads are drawn
    // from until the next frame fills the atlas texture itself.
    struct TAtlasBand {
        int32_t top = 0, bottom = 0;  // atlas rows
        unsigned surfaceHeight = 0;
        uint32_t generation = 0;
        std::shared_ptr<TTexture> texture;
    };
    static constexpr size_t kMaxBands = 32;  // then the texture is filled and the GL waits
    std::vector<TAtlasBand> mBands;
    TRect mUnbanded;  // texels placed since the last upload or band; empty when none
    uint32_t mAtlasDrawnInFrame = UINT32_MAX;  // the renderer's frame count at the last atlas draw
    std::vector<TTransformedLitVert> mBandQuads;
    bool AtlasBusy() const;
    bool BandUnbanded();
    TAtlasBand const* BandOf(TTransformedLitVert const* quad) const;
    void DrawQuadRun(TAtlasBand const* band, TTransformedLitVert* corners, size_t count);
    bool mAtlasFailed = false;
    bool mAtlasUsable = false;  // drawing to the screen outside an alpha target, as of Start
    uint32_t mAtlasGeneration = 1;
    // Pending glyph quads, four corners each (a fan), in pixels of the whole target.
    std::vector<TTransformedLitVert> mAtlasQuads;
    TColor32 mTierRgb[kTiers] = {};
    unsigned mTierAlpha[kTiers] = {};

    // The glyph being rasterised.
    std::vector<TEdge> mEdges;
    std::vector<int32_t> mRowHeads;
    int mRowOffset = 0;
    int mLowRow = 99999, mHighRow = -99999;
    int32_t mActive = -1;
    int mPhaseX = 0, mPhaseY = 0;
    int mGlyphX = 0, mGlyphY = 0;
    int mSlotState[kSlots] = {};
    int mWinding[2] = {};
    int mRunStart = -999, mPrevCrossing = -999;
    int mCollecting = 0;

    // Drawing origin.
    int mOriginX = 0, mOriginY = 0, mRemainderX = 0, mRemainderY = 0;

    // Coverage rows and colours.
    uint8_t mCoverage[kTiers][kCells] = {};
    bool mDirty[kTiers] = {};
    int mLowCell = kCells - 1, mHighCell = 0;
    TColor32 mTierColours[kTiers][32] = {};

    // Span cache.
    std::vector<int32_t> mBuckets;
    std::vector<TCacheEntry> mEntries;
    std::vector<TSpan> mSpans;
    bool mRecording = false;
    unsigned mRasterised = 0, mReplayed = 0;

    bool mCalibrated = false;

    // Runs: this rasteriser's serial number, and as of BeginRun the atlas quads pending, the
    // count of what breaks a run (spans, atlas draws and resets, glyphs in other colours) and the
    // glyphs drawn.
    uint64_t mSerial = 0;
    size_t mRunQuads = 0;
    uint64_t mRunBreaks = 0, mRunBreaksAtStart = 0;
    unsigned mRunGlyphsAtStart = 0;

    // Target texture.
    std::shared_ptr<TTexture> mTarget;
    TColor32* mPixels = nullptr;
    unsigned mTargetWidth = 0, mTargetHeight = 0, mPitchBytes = 0;
};

// Draws the filled rectangle (x0, y0)-(x1, y1) in font units at quarter-pixel position (x, y):
// underlines and the text cursor.
void DrawBox(TQmMiniVecDraw* rasteriser, int x0, int y0, int x1, int y1, int x, int y);
