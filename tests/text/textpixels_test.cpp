// Text on the screen, pixel by pixel: a frame of styled lines in the built-in font must match
// the recorded frame (textpixels.golden, zlib-packed RGBA rows) within one level per channel,
// drawn the first time (glyphs rasterised) and again (glyphs replayed from their cache).
// QM_WRITE_TEXT_GOLDEN=1 records the frame instead.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "textglfixture.h"
#include "text/textgraphic.h"

namespace {

// Draws three paragraphs through the real renderer, reads the screen back and compares it with a
// packed recording. Frame builds its text objects afresh on each call and frees them through
// TTextDeleter, since they come from TTextGraphic::Create and must go back to
// TTextGraphic::Destroy. The test calls Frame twice before it looks at any file, so whatever the
// first pass leaves cached is in place for the second. In recording mode the second frame is
// written and the test ends as skipped; otherwise both frames are held against the file.
struct TTextDeleter {
    void operator()(TTextGraphic* t) const { TTextGraphic::Destroy(t); }
};

// One string mixes bold, italic, underline, font colour and outline; changing it, or a size or
// position in Frame, means recording the golden file again.
char const* const kLines =
    "The quick brown fox <b>jumps</b> over <i>the lazy</i> <u>dog</u>, "
    "<font color='a03020'>0123456789</font> times. <outline color='2040ff' size='2'>Pack my "
    "box</outline> with five dozen liquor jugs.";

std::string GoldenPath() { return std::string(QM_TEST_SOURCE_DIR) + "/text/textpixels.golden"; }

class TextPixels : public TextGLTest {
protected:
    // Three paragraphs: 12 px white, 16 px tinted at alpha 0.6, and 20 px inside a moved viewport.
    std::vector<TColor32> Frame() {
        std::unique_ptr<TTextGraphic, TTextDeleter> small(
            TTextGraphic::Create(kLines, 316, 60, 0, nullptr, 12, TColor(1, 1, 1, 1)));
        std::unique_ptr<TTextGraphic, TTextDeleter> tinted(
            TTextGraphic::Create(kLines, 300, 80, 0, nullptr, 16, TColor(0.9f, 0.8f, 0.2f, 1)));
        std::unique_ptr<TTextGraphic, TTextDeleter> large(
            TTextGraphic::Create(kLines, 280, 100, 0, nullptr, 20, TColor(0.3f, 1, 0.6f, 1)));
        BeginFrame(TColor(0.1f, 0.15f, 0.2f, 1));
        small->Draw(TVec2(2, 2), 60, 1.0f, 0, 1.0f);
        // The fractional position puts this paragraph off the pixel grid, and the last argument
        // fades it.
        tinted->Draw(TVec2(7.5f, 52.25f), 80, 1.0f, 0, 0.6f);
        // Positions inside the viewport count from its corner, so the (0, 0) below lands at (20,
        // 120) on the screen. The pop must come before the frame ends.
        renderer->PushViewport(TRect(20, 120, 320, 240));
        large->Draw(TVec2(0, 0), 100, 1.0f, 0, 1.0f);
        renderer->PopViewport();
        EndFrame();
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, kWidth, kHeight), &pixels);
        return pixels;
    }
};

TEST_F(TextPixels, FrameMatchesTheRecordedOneWithinOneLevel) {
    std::vector<TColor32> first = Frame();
    std::vector<TColor32> pixels = Frame();
    // On input this is the buffer's capacity, the worst case for level 9; compress2 replaces it
    // with the packed length, which is all that gets written.
    uLongf packedSize = compressBound(uLong(pixels.size() * sizeof(TColor32)));
    if (std::getenv("QM_WRITE_TEXT_GOLDEN")) {
        std::string packed(packedSize, '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                            reinterpret_cast<Bytef const*>(pixels.data()),
                            uLong(pixels.size() * sizeof(TColor32)), 9),
                  Z_OK);
        std::ofstream(GoldenPath(), std::ios::binary).write(packed.data(), std::streamsize(packedSize));
        GTEST_SKIP() << "recorded " << GoldenPath();
    }
    std::ifstream in(GoldenPath(), std::ios::binary);
    ASSERT_TRUE(in) << GoldenPath();
    std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TColor32> golden(pixels.size());
    // Passed in as the room available, returned as the bytes unpacked.
    uLongf size = uLongf(golden.size() * sizeof(TColor32));
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(golden.data()), &size,
                         reinterpret_cast<Bytef const*>(packed.data()), uLong(packed.size())),
              Z_OK);
    // A recording of a smaller frame unpacks without error, so only the size gives it away.
    ASSERT_EQ(size, golden.size() * sizeof(TColor32));
    for (std::vector<TColor32> const* frame : {&first, &pixels}) {
        int lit = 0, off = 0;
        for (size_t i = 0; i < frame->size(); ++i) {
            TColor32 a = (*frame)[i], b = golden[i];
            // The background is about (26, 38, 51), well under 100, so only text counts as lit.
            lit += a.Red() > 100 || a.Green() > 100;
            off += std::abs(a.Red() - b.Red()) > 1 || std::abs(a.Green() - b.Green()) > 1 ||
                   std::abs(a.Blue() - b.Blue()) > 1;
        }
        // Guards against two blank frames agreeing with a blank recording.
        EXPECT_GT(lit, 2000) << "the frame shows too little text to compare";
        EXPECT_EQ(off, 0) << "pixels more than one level away from the recorded frame";
    }
}

}  // namespace
