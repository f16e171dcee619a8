// The font converter: a TrueType font becomes an MVC4 font with the expected glyphs, metrics
// and programs; the converted outlines rasterise; bad input fails with a message.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fontbuilder.h"
#include "text/mvecfont.h"
#include "textglfixture.h"

namespace {

// Runs the qmfontconv program as a child process and checks its exit status, its error text and
// the file it writes. Converted fonts are read back and opened as TMvecFont, so the tests see what
// a user of the font would. The last test also draws a glyph into a texture. The expected numbers
// belong to this one font, which must be installed at this path.
char const* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The process id keeps test processes that run side by side apart. Within one process the same
// name gives the same path.
std::string TempPath(char const* name) {
    return std::string(::testing::TempDir()) + "qmfontconv_" + std::to_string(getpid()) + "_" + name;
}

// Runs the converter with the arguments; its exit status, and its error output in *errors.
int Convert(std::string const& arguments, std::string* errors = nullptr) {
    std::string log = TempPath("errors.txt");
    // The shell splits the arguments, so one string carries the options, the font and the output
    // path.
    std::string command = std::string(QM_TOOLS_BIN_DIR) + "/qmfontconv " + arguments + " 2> " + log;
    int status = std::system(command.c_str());
    if (errors) {
        std::ifstream in(log);
        // Replaces the old content, so a test can pass the same string again.
        errors->assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove(log.c_str());
    // A converter killed by a signal gives -1, which matches none of the expected statuses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty vector, which NewFont turns into a font without
// glyphs.
std::vector<unsigned char> ReadAll(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FontConverter, ConvertsTheChosenCharacters) {
    std::string out = TempPath("latin.mvec");
    ASSERT_EQ(Convert(std::string("--ranges 41-5A,61,2D,AD ") + kDejaVu + " " + out), 0);
    std::unique_ptr<TMvecFont> font(NewFont(ReadAll(out)));
    std::remove(out.c_str());
    // 26 capitals, 'a', the hyphen and the soft hyphen make 29. They are stored by code point and
    // not in the order asked for, so 2D is glyph 0 and AD is glyph 28.
    ASSERT_EQ(font->GetGlyphCount(), 29);
    EXPECT_EQ(font->GetGlyphIndex('-'), 0);
    EXPECT_EQ(font->GetGlyphIndex(0xAD), 28);
    EXPECT_EQ(font->GetGlyphIndex('b'), -1);
    // em 160: the capital height of 1493 / 2048 em, above the baseline (y grows downwards).
    EXPECT_NEAR(font->GetAscent(), 1493.0f / 2048.0f * 160.0f, 1.0f);
    int const a = font->GetGlyphIndex('A');
    EXPECT_GT(font->GetGlyphAdvance(a), font->GetGlyphMaxX(a) - 1.0f);
    EXPECT_LT(font->GetGlyphMinX(a), font->GetGlyphMaxX(a));
    unsigned char const* program = font->GetGlyphData(a);
    EXPECT_EQ(program[0], TMvecFont::kOpFill0);
    EXPECT_EQ(program[1], 1);
    EXPECT_EQ(program[2], TMvecFont::kOpMove);
    // The soft hyphen is drawn as the hyphen.
    EXPECT_GT(font->GetGlyphAdvance(28), 0.0f);
    // The check above keeps two zero advances from passing as equal.
    EXPECT_EQ(font->GetGlyphAdvance(28), font->GetGlyphAdvance(0));
    EXPECT_EQ(font->GetGlyphMinY(28), font->GetGlyphMinY(0));
}

TEST(FontConverter, WritesASourceArrayAndRefusesBadInput) {
    std::string source = TempPath("font.cpp");
    ASSERT_EQ(Convert(std::string("--ranges 57 --cpp kTestFont ") + kDejaVu + " " + source), 0);
    std::vector<unsigned char> text = ReadAll(source);
    std::remove(source.c_str());
    std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("unsigned char const kTestFont[] = {"), std::string::npos);
    EXPECT_NE(s.find("unsigned int const kTestFontSize = "), std::string::npos);

    std::string errors;
    std::string out = TempPath("bad.mvec");
    // Status 1 stands for a font that cannot be read, 2 for wrong arguments; the last case leaves
    // out the output path.
    EXPECT_EQ(Convert("/nonexistent.ttf " + out, &errors), 1);
    EXPECT_NE(errors.find("cannot read the font"), std::string::npos);
    EXPECT_EQ(Convert(std::string("--ranges zz ") + kDejaVu + " " + out, &errors), 2);
    EXPECT_NE(errors.find("bad range list"), std::string::npos);
    EXPECT_EQ(Convert(kDejaVu), 2);
}

class ConvertedFont : public TextGLTest {};

TEST_F(ConvertedFont, GlyphOutlinesRasteriseWithHoles) {
    std::string out = TempPath("o.mvec");
    ASSERT_EQ(Convert(std::string("--ranges 4F ") + kDejaVu + " " + out), 0);
    std::unique_ptr<TMvecFont> font(NewFont(ReadAll(out)));
    std::remove(out.c_str());
    ASSERT_EQ(font->GetGlyphCount(), 1);
    // 'O' at 0.25 pixel per font unit: about 30 x 30 pixels with a hole in the middle.
    auto texture = Solid(64, 64, 0);
    raster->mReplace = true;
    raster->mScaleX = raster->mScaleY = 1.0f;
    raster->Start(10, 50, texture);
    // Colour 1 is the one the converted program fills with.
    raster->SetColor(1, TColor(1, 1, 1, 1), 1.0f);
    raster->Draw(font->GetGlyphData(0), 0, 0);
    raster->Stop();
    int const glyphWidth = int(font->GetGlyphMaxX(0) - font->GetGlyphMinX(0)) / 4;
    int const middleX = 10 + int(font->GetGlyphMinX(0) / 4) + glyphWidth / 2;
    // Half the ascent at a quarter pixel per unit is an eighth of it: an ascent of 118 gives
    // int(14.75) = 14, so row 36, above the baseline at 50.
    int const middleY = 50 - int(font->GetAscent() / 8);
    EXPECT_EQ(Texel(*texture, middleX, middleY).Alpha(), 0);  // the hole
    int ink = 0;
    for (TColor32 c : Texels(*texture)) ink += c.Alpha() == 255;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(Texel(*texture, middleX, 60).Alpha(), 0);  // below the baseline
    // One pixel in from the left edge at half height, inside the stroke of the 'O'.
    EXPECT_EQ(Texel(*texture, 10 + int(font->GetGlyphMinX(0) / 4) + 1, middleY).Alpha(), 255);
}
