// Vector fonts: glyph look-up, metrics and line spacing, damaged images, the built-in font and
// the font cache with its fallbacks.
#include <gtest/gtest.h>

#include <memory>

#include "text/defaultfont.h"
#include "fontbuilder.h"
#include "text/fontdata.h"
#include "text/mvecfont.h"

namespace {

// Builds small font images in memory, changes one thing in each and checks what TMvecFont makes of
// it: indices, metrics, squeezing and damaged data. The later tests go through TFontData, which
// finds fonts by name. Memory files and the shared cache outlive a test, so a test that sets them
// must undo it, or the fallback tests would see another default font.
std::unique_ptr<TMvecFont> LayoutFont() { return std::unique_ptr<TMvecFont>(NewFont(BuildFontImage(LayoutGlyphs()))); }

}  // namespace

TEST(MvecFont, FindsGlyphsByBinarySearch) {
    auto font = LayoutFont();
    int const n = font->GetGlyphCount();
    EXPECT_EQ(font->GetGlyphIndex(' '), 0);
    EXPECT_EQ(font->GetGlyphIndex(0xAD), n - 1);
    // The font has no glyph for the code between '_' and 'a', so the two are neighbours.
    EXPECT_EQ(font->GetGlyphIndex('a'), font->GetGlyphIndex('_') + 1);
    EXPECT_EQ(font->GetGlyphIndex('/'), -1);  // between '-' and '0'
    EXPECT_EQ(font->GetGlyphIndex(0x10000), -1);
    // -1 is what a failed look-up returns, so it can be passed straight on: it gives no program
    // and zero metrics, and an index past the end also gives a scale of 1.
    EXPECT_EQ(font->GetGlyphData(-1), nullptr);
    EXPECT_EQ(font->GetGlyphData(n), nullptr);
    EXPECT_NE(font->GetGlyphData(n - 1), nullptr);
    EXPECT_EQ(font->GetGlyphAdvance(n), 0.0f);
    EXPECT_EQ(font->GetGlyphMinX(-1), 0.0f);
    EXPECT_EQ(font->GetGlyphScaleY(n), 1.0f);
    EXPECT_EQ(font->GetGlyphAdvance(font->GetGlyphIndex('a')), 25.0f);
}

TEST(MvecFont, MetricsComeFromWAndTheLowestAsciiGlyphButUnderscore) {
    auto glyphs = LayoutGlyphs();
    // The underscore now reaches 60 below the baseline; if it counted, the descent would be 60 and
    // not 20.
    for (auto& g : glyphs)
        if (g.code == '_') g = BoxGlyph('_', 0, 0, 25, 60, 25);  // left out of the descent
    std::unique_ptr<TMvecFont> font(NewFont(BuildFontImage(glyphs)));
    EXPECT_FLOAT_EQ(font->GetAscent(), 80.0f);
    EXPECT_FLOAT_EQ(font->GetDescent(), 20.0f);
    // 80 / (80 + 20) = 0.8.
    EXPECT_FLOAT_EQ(font->GetLinePercent(), 0.8f);
    // L = 100 * 0.2 / 0.8 = 25, shared 0.15 : 0.05.
    EXPECT_NEAR(font->GetLeading(true), 18.75f, 1e-4);
    EXPECT_NEAR(font->GetLeading(false), 6.25f, 1e-4);
    EXPECT_FALSE(font->GetForceBold());
    EXPECT_EQ(font->GetBoldScale(), 1.0f);
}

TEST(MvecFont, GlyphsTallerThanTheLineBoxAreSqueezed) {
    auto glyphs = LayoutGlyphs();
    // The room is ascent plus top leading, 80 + 18.75 = 98.75, and descent plus bottom leading, 20
    // + 6.25 = 26.25. Both codes lie above 0xAD, which keeps the glyphs sorted, and outside ASCII,
    // which keeps them out of the descent.
    glyphs.push_back(BoxGlyph(0x2000, 0, -197, 25, 0, 25));    // twice the room above (98.75)
    glyphs.push_back(BoxGlyph(0x2001, 0, -98, 25, 26, 25));    // 26 / 26.25 below: fits
    std::unique_ptr<TMvecFont> font(NewFont(BuildFontImage(glyphs)));
    EXPECT_NEAR(font->GetGlyphScaleY(font->GetGlyphIndex(0x2000)), 98.75f / 197.0f, 1e-4);
    EXPECT_EQ(font->GetGlyphScaleY(font->GetGlyphIndex(0x2001)), 1.0f);
    EXPECT_EQ(font->GetGlyphScaleY(font->GetGlyphIndex('W')), 1.0f);
}

TEST(MvecFont, ImagesWithoutTheMagicOrTooShortAreEmptyFonts) {
    auto image = BuildFontImage(LayoutGlyphs());
    auto wrongMagic = image;
    wrongMagic[3] = '3';
    auto truncated = image;
    // Leaves room for three records while the header still counts 66 glyphs.
    truncated.resize(TMvecFont::kHeaderSize + TMvecFont::kRecordSize * 3);
    for (auto const& bytes : {wrongMagic, truncated, std::vector<unsigned char>{}}) {
        std::unique_ptr<TMvecFont> font(NewFont(bytes));
        EXPECT_EQ(font->GetGlyphCount(), 0);
        EXPECT_EQ(font->GetGlyphIndex('a'), -1);
        EXPECT_EQ(font->GetGlyphData(0), nullptr);
    }
    TMvecFont none(nullptr, 0);
    EXPECT_EQ(none.GetGlyphIndex('W'), -1);
    EXPECT_EQ(none.GetAscent(), 0.0f);
}

TEST(MvecFont, AProgramRunningPastTheImageDrawsNothing) {
    std::vector<TTestGlyph> glyphs = {BoxGlyph('A', 0, -50, 25, 0, 25), BoxGlyph('W', 0, -80, 25, 0, 25)};
    auto image = BuildFontImage(glyphs);
    // The programs follow the records in glyph order, so the image ends with W's. The three bytes
    // are its end opcode and the y of its last point.
    image.resize(image.size() - 3);  // cuts W's program before its end opcode
    std::unique_ptr<TMvecFont> font(NewFont(image));
    ASSERT_EQ(font->GetGlyphCount(), 2);
    unsigned char const* a = font->GetGlyphData(0);
    unsigned char const* w = font->GetGlyphData(1);
    ASSERT_NE(w, nullptr);
    // The glyph stays in the font with a program that ends at once, so callers get something they
    // can draw and not a null pointer.
    EXPECT_EQ(w[0], TMvecFont::kOpEnd);
    EXPECT_EQ(a[0], TMvecFont::kOpFill0);
}

// 'b' sets both values here, with 70 above the baseline and 10 below.
TEST(MvecFont, AFontWithoutWTakesItsTallestGlyphAsAscent) {
    std::vector<TTestGlyph> glyphs = {BoxGlyph('a', 0, -50, 25, 0, 25), BoxGlyph('b', 0, -70, 25, 10, 25)};
    std::unique_ptr<TMvecFont> font(NewFont(BuildFontImage(glyphs)));
    EXPECT_FLOAT_EQ(font->GetAscent(), 70.0f);
    EXPECT_FLOAT_EQ(font->GetDescent(), 10.0f);
}

TEST(DefaultFont, CoversPrintableAsciiWithConsistentMetrics) {
    TFontData cache;
    TMvecFont* font = cache.GetMvec("__DEFAULT");
    for (unsigned long c = 0x20; c <= 0x7E; ++c) EXPECT_GE(font->GetGlyphIndex(c), 0) << c;
    EXPECT_GT(font->GetAscent(), 0.0f);
    EXPECT_GT(font->GetDescent(), 0.0f);
    // Taken from the constants, so the check holds when they change. With shares of 0.15 and 0.05,
    // s is 0.2 and l is a quarter of ascent plus descent.
    float const s = gLSTop + gLSBot;
    float const l = (font->GetAscent() + font->GetDescent()) * s / (1 - s);
    EXPECT_NEAR(font->GetLeading(true), gLSTop * l / s, 1e-3);
    EXPECT_NEAR(font->GetLeading(false), gLSBot * l / s, 1e-3);
    int const hyphen = font->GetGlyphIndex('-'), soft = font->GetGlyphIndex(0xAD);
    // Stops here when the glyph is missing, since index -1 would only give zero metrics to
    // compare.
    ASSERT_GE(soft, 0);
    EXPECT_EQ(font->GetGlyphAdvance(soft), font->GetGlyphAdvance(hyphen));
    EXPECT_EQ(font->GetGlyphMaxX(soft), font->GetGlyphMaxX(hyphen));
    EXPECT_EQ(kDefaultFont[0], 'M');
    // The count is stored low byte first: bytes 0x42 and 0x01 give 0x142, or 322.
    unsigned const glyphs = kDefaultFont[4] | kDefaultFont[5] << 8;
    // A record takes 4 + 5 * 2 + 4 = 18 bytes; the image must be longer than its table, as the
    // programs come after it.
    EXPECT_GT(kDefaultFontSize, 12 + 18 * glyphs);
}

TEST(FontData, CachesByNameAndFallsBack) {
    TFontData cache;
    TMvecFont* builtIn = cache.GetMvec("__DEFAULT");
    EXPECT_EQ(cache.GetMvec("__DEFAULT"), builtIn);

    // Without "fonts/default.mvec" a missing file gets its own copy of the built-in font.
    TMvecFont* missing = cache.GetMvec("fonts/nothere.mvec");
    EXPECT_NE(missing, builtIn);
    EXPECT_EQ(missing->GetGlyphCount(), builtIn->GetGlyphCount());
    // The fallback is kept under the name asked for, so a second request gives the same font.
    EXPECT_EQ(cache.GetMvec("fonts/nothere.mvec"), missing);
}

TEST(FontData, ReadsFilesOnceAndUsesTheDefaultFileForMissingOnes) {
    RegisterFontFile("fonts/default.mvec", BuildFontImage(LayoutGlyphs()));
    RegisterFontFile("fonts/small.mvec", BuildFontImage({BoxGlyph('W', 0, -80, 25, 0, 25)}));
    {
        TFontData cache;
        TMvecFont* small = cache.GetMvec("fonts/small.mvec");
        EXPECT_EQ(small->GetGlyphCount(), 1);
        TMvecFont* missing = cache.GetMvec("fonts/gone.mvec");
        // 66 glyphs show that the registered default file was used and not the built-in font.
        EXPECT_EQ(missing->GetGlyphCount(), int(LayoutGlyphs().size()));
        TMvecFont* byName = cache.GetMvec("fonts/default.mvec");
        EXPECT_NE(byName, missing);  // each name has its own entry

        // A file removed after its first use is not read again.
        TFile::AddMemoryFile("fonts/small.mvec", nullptr, 0);
        EXPECT_EQ(cache.GetMvec("fonts/small.mvec"), small);
    }
    TFile::AddMemoryFile("fonts/default.mvec", nullptr, 0);
    // A new cache has no entries to fall back on. With both files removed it ends at the built-in
    // font, which also shows that the hit above came from the old cache.
    TFontData fresh;
    EXPECT_EQ(fresh.GetMvec("fonts/small.mvec")->GetGlyphCount(), fresh.GetMvec("__DEFAULT")->GetGlyphCount());
}

TEST(FontData, SharedCacheIsTheRegisteredOne) {
    TFontData* own = TFontData::GetShared();
    ASSERT_NE(own, nullptr);
    TFontData mine;
    TFontData::SetShared(&mine);
    EXPECT_EQ(TFontData::GetShared(), &mine);
    // Null brings back the program's own cache. It must happen before mine goes out of scope, or
    // the shared pointer would dangle.
    TFontData::SetShared(nullptr);
    EXPECT_EQ(TFontData::GetShared(), own);
}
