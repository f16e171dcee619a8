// Animation files for the tests, made in memory: a sheet image of coloured frames, XML
// descriptions and binary "ANIM" files written byte by byte.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../graphics/imagefiles.h"
#include "graphics/assetmanager.h"
#include "../graphics/spritefixture.h"

// Little-endian writer of the binary animation format.
class TAnmWriter {
public:
    // Appends exactly four bytes and no terminator, so the text must have at least four
    // characters.
    TAnmWriter& Tag(char const* tag) { mBytes.append(tag, 4); return *this; }
    TAnmWriter& Int(int32_t v) {
        // Lowest byte first whatever the host's byte order. The cast to unsigned keeps the shift
        // well defined for negative values: -4 becomes fc ff ff ff.
        for (int i = 0; i < 4; ++i) mBytes += char((uint32_t(v) >> (8 * i)) & 0xff);
        return *this;
    }
    TAnmWriter& Float(float f) {
        int32_t bits;
        // Copies the bit pattern instead of converting the value, so 1.0f is written as 00 00 80
        // 3f.
        memcpy(&bits, &f, 4);
        return Int(bits);
    }
    // A length word followed by the bare characters: "seq" takes 4 + 3 = 7 bytes.
    TAnmWriter& String(std::string const& s) { Int(int32_t(s.size())); mBytes += s; return *this; }
    TAnmWriter& Header(int32_t version, std::string const& image, std::string const& mask = "") {
        Tag("ANIM").Int(0).Int(version).String("seq").String("src");
        Tag("IMGN").Int(3).Int(4).Int(30).Int(10);
        // Filler that a reader of version 1 has to skip. Taken as a length, the first 9 would
        // garble the image name.
        if (version == 1) Int(9).Int(9).Int(9).Int(9);
        return String(image).String(mask);
    }
    // Filled by position in the tests, so the order of the fields matters. Alpha and anchors may
    // be left out.
    struct Frame {
        int32_t regX, regY, x, y, w, h;
        float alpha = 1;
        std::string name;
        std::vector<std::pair<int32_t, int32_t>> anchors = {};
    };
    TAnmWriter& Frames(int32_t version, std::vector<Frame> const& frames) {
        Tag("FRMS").Int(int32_t(frames.size()));
        for (Frame const& f : frames) {
            Int(f.regX).Int(f.regY).Int(f.x).Int(f.y).Int(f.w).Int(f.h);
            // Must follow the same version as Header, or the reader will be four bytes off from
            // here on.
            if (version >= 2) Float(f.alpha);
            // The six transform values. With -10000000 in the first one, the loaded frame reports
            // no transform.
            Float(-10000000.0f).Float(0).Float(0).Float(0).Float(0).Float(0);
            String(f.name).Int(int32_t(f.anchors.size()));
            // The name comes after the coordinates and is the same for every anchor.
            for (auto [x, y] : f.anchors) Int(x).Int(y).String("anchor");
        }
        return *this;
    }
    std::string mBytes;
};

// Red, green and blue 10 x 10 frames side by side, opaque.
inline std::string SheetPng() {
    return WritePng(30, 10, [](int x, int) {
        return x < 10 ? Solid(255, 0, 0) : x < 20 ? Solid(0, 255, 0) : Solid(0, 0, 255);
    }, TPngOptions{PNG_COLOR_TYPE_RGB_ALPHA});
}

// Green and blue have no regx or regy and inherit (5, 5) from red. There is no script node either,
// so loading this text gives the default script.
inline char const* const kThreeFrameXml =
    "<sequence name=\"walk\" source=\"walk.psd\">"
    "<img name=\"sheet.png\" w=\"30\" h=\"10\" regx=\"1\" regy=\"2\"/>"
    "<framelist>"
    "<frame name=\"red\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" regx=\"5\" regy=\"5\"/>"
    "<frame name=\"green\" x=\"10\" y=\"0\" w=\"10\" h=\"10\"/>"
    "<frame name=\"blue\" x=\"20\" y=\"0\" w=\"10\" h=\"10\"/>"
    "</framelist></sequence>";

class AnimationTest : public SpriteTest {
protected:
    void SetUp() override {
        // The base class goes first here and last in TearDown, so the registry exists only while
        // the sprite fixture is set up.
        SpriteTest::SetUp();
        registry = std::make_unique<TAssetManager>();
        files.Add("anims/sheet.png", SheetPng());
    }
    void TearDown() override {
        registry.reset();
        SpriteTest::TearDown();
    }

    std::unique_ptr<TAssetManager> registry;
    TMemoryImages files;
};
