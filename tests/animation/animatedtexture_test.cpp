// Animated textures: reading XML and binary animation files, the registry, frame selection and
// drawing the current frame.
#include "animation/animatedtexture.h"
#include "animation/animationfile.h"
#include "animfiles.h"

namespace {

// Puts the offset into the third matrix row, where the drawing code takes its translation from.
// The other fields of the spec keep their defaults, so the sprite is moved but neither scaled nor
// turned.
TDrawSpec At(float x, float y) {
    TDrawSpec spec;
    spec.mMatrix[2][0] = x;
    spec.mMatrix[2][1] = y;
    return spec;
}

}  // namespace

TEST_F(AnimationTest, XmlFramesInheritRegistrationAndTransformFromThePreviousFrame) {
    // The three frames differ in what they leave out: "a" has no regx, regy or xform and no
    // predecessor, "b" sets them with untidy number text, and "c" omits them again and so shows
    // what carries over from "b".
    files.Add("anims/walk.xml",
              "<sequence name=\"walk\" source=\"walk.psd\">"
              "<img name=\"sheet.png\" mask=\"\" w=\"30\" h=\"10\" regx=\"1\" regy=\"2\"/>"
              "<framelist>"
              "<frame name=\"a\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
              "<frame name=\"b\" x=\"10\" y=\"0\" w=\"10\" h=\"8\" regx=\" -3\" regy=\"4px\" "
              "xform=\"2 0 0 2 5\" alpha=\"0.5\">"
              "<anchor name=\"hand\" x=\"7\" y=\"8\"/><anchor name=\"foot\" x=\"1\" y=\"2\"/></frame>"
              "<frame name=\"c\" x=\"20\" y=\"1\" w=\"12\" h=\"9\"/>"
              "<note/>"
              "</framelist>"
              "<script luascript=\"function DoAnim() end\"/></sequence>");
    auto animation = TAnimatedTexture::Get("anims/walk.xml", "", "");
    ASSERT_NE(animation, nullptr);
    TAnimatedTextureData const& data = animation->GetData();
    EXPECT_EQ(data.mName, "walk");
    EXPECT_EQ(data.mSource, "walk.psd");
    EXPECT_EQ(data.mImage, "sheet.png");
    // The folder part keeps its trailing slash. The image name in the XML is relative to it, which
    // is how "sheet.png" is found as "anims/sheet.png".
    EXPECT_EQ(animation->GetPath(), "anims/");
    EXPECT_EQ(animation->GetRegistrationPoint(), TPoint(1, 2));
    EXPECT_EQ(data.mImageWidth, 30);
    ASSERT_EQ(animation->GetNumFrames(), 3);
    // The two maxima are taken independently and come from different frames: width 12 from "c",
    // height 10 from "a". No frame measures 12 x 10.
    EXPECT_EQ(data.mMaxWidth, 12);
    EXPECT_EQ(data.mMaxHeight, 10);

    TAnimFrame const& a = data.mFrames[0];
    // The first frame starts from (0, 0), not from the img node's registration point (1, 2). The
    // sequence's point and the frames' points are separate values.
    EXPECT_EQ(TPoint(a.mRegX, a.mRegY), TPoint(0, 0));
    EXPECT_FALSE(a.HasTransform());
    EXPECT_FLOAT_EQ(a.mAlpha, 1.0f);
    TAnimFrame const& b = data.mFrames[1];
    // Number parsing skips leading blanks and stops at the first character that does not fit, so "
    // -3" gives -3 and "4px" gives 4.
    EXPECT_EQ(TPoint(b.mRegX, b.mRegY), TPoint(-3, 4));
    ASSERT_TRUE(b.HasTransform());
    // The xform text holds five numbers for six slots; the sixth is left at 0 and the transform
    // still counts as present.
    EXPECT_EQ(std::vector<float>(b.mTransform, b.mTransform + 6), (std::vector<float>{2, 0, 0, 2, 5, 0}));
    EXPECT_FLOAT_EQ(b.mAlpha, 0.5f);
    ASSERT_EQ(b.mAnchorCount, 2);
    EXPECT_EQ(b.mAnchors[1].mName, "foot");
    EXPECT_EQ(TPoint(b.mAnchors[0].mX, b.mAnchors[0].mY), TPoint(7, 8));
    TAnimFrame const& c = data.mFrames[2];
    // "c" has no regx, regy or xform of its own and takes those of "b", including the zero that
    // filled the sixth slot.
    EXPECT_EQ(TPoint(c.mRegX, c.mRegY), TPoint(-3, 4));
    EXPECT_EQ(std::vector<float>(c.mTransform, c.mTransform + 6), (std::vector<float>{2, 0, 0, 2, 5, 0}));
    // Alpha is the exception to the inheritance: "b" had 0.5, but a frame without the attribute
    // goes back to fully opaque.
    EXPECT_FLOAT_EQ(c.mAlpha, 1.0f);

    EXPECT_EQ(animation->GetScript(), "function DoAnim() end");
    EXPECT_EQ(animation->GetFrameByName("c"), 2);
    // Names are compared with case, and an unknown name gives -1, the same value that
    // SetCurrentFrame takes as "no frame".
    EXPECT_EQ(animation->GetFrameByName("C"), -1);
    // Rectangles hold left, top, right and bottom rather than a size: 20 + 12 = 32 and 1 + 9 = 10.
    EXPECT_EQ(animation->GetFrameRect(2), TRect(20, 1, 32, 10));
    // An index past the last frame gives an empty rectangle instead of reading beyond the array.
    EXPECT_EQ(animation->GetFrameRect(3), TRect());
    // The box is the frame's size shifted by its negated registration point: left 0 - (-3) = 3,
    // top 0 - 4 = -4, right 3 + 10 = 13, bottom -4 + 8 = 4. The doubling in the frame's xform is
    // not part of it.
    EXPECT_EQ(animation->GetBoundingBox(1), TRect(3, -4, 13, 4));
    EXPECT_EQ(animation->GetBoundingBox(-1), TRect());
}

TEST_F(AnimationTest, XmlWithoutItsPartsFailsWithAMessage) {
    // Each case gets one step further than the one before, from no sequence node up to an empty
    // framelist, so the messages also pin down the order in which the parts are looked for.
    struct Case {
        char const* xml;
        char const* message;
    } const cases[] = {
        {"<other/>", "Animation anims/bad.xml does not contain a sequence node"},
        {"<sequence><framelist><frame w=\"1\"/></framelist></sequence>",
         "Animation anims/bad.xml does not contain an img node"},
        {"<sequence><img name=\"sheet.png\"/></sequence>",
         "Animation anims/bad.xml does not contain a framelist node"},
        {"<sequence><img name=\"sheet.png\"/><framelist/></sequence>",
         "Animation anims/bad.xml does not contain any frames!"},
    };
    for (Case const& c : cases) {
        // Every pass replaces the file under the same path. A failed load must therefore not be
        // remembered, or the later cases would not print their own message.
        files.Add("anims/bad.xml", c.xml);
        testing::internal::CaptureStderr();
        EXPECT_EQ(TAnimatedTexture::Get("anims/bad.xml", "", ""), nullptr) << c.xml;
        // This call also ends the capture begun above, which has to happen before the next pass
        // starts a new one. The text is searched rather than compared, since other output may
        // surround the message.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.xml;
    }
}

TEST_F(AnimationTest, ScriptComesFromTheAttributeTheContentOrTheDefault) {
    // The order of preference is attribute, element content, generated default. An empty attribute
    // counts as absent, so the second case falls through to "b()". The default lists the frames
    // counted from 1, although frame indices in the code start at 0.
    struct Case {
        char const* script;
        char const* expected;
    } const cases[] = {
        {"<script luascript=\"a()\">b()</script>", "a()"},
        {"<script luascript=\"\">b()</script>", "b()"},
        {"", "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n"},
    };
    for (Case const& c : cases) {
        std::string xml = kThreeFrameXml;
        // Inserts the script node just before the closing tag, as the last child of the sequence.
        // This relies on the XML ending in exactly "</sequence>" with nothing after it.
        xml.insert(xml.size() - std::string("</sequence>").size(), c.script);
        files.Add("anims/s.xml", xml);
        // The pointer dies at the end of the pass. As the registry does not keep animations alive,
        // the next pass reads the rewritten file instead of getting this one back.
        auto animation = TAnimatedTexture::Get("anims/s.xml", "", "");
        ASSERT_NE(animation, nullptr) << c.script;
        EXPECT_EQ(animation->GetScript(), c.expected);
    }
}

TEST_F(AnimationTest, BinaryVersionsDifferInSkippedWordsAndFrameAlpha) {
    // Version 1 carries four additional integers before the image name and has no alpha per frame.
    // If the reader took one layout for the other, the strings and frame fields that follow would
    // be read from the wrong offsets, so the checks below cover fields on both sides of these
    // places.
    for (int32_t version : {1, 2}) {
        TAnmWriter anm;
        anm.Header(version, "sheet.png")
            .Frames(version, {{5, 5, 0, 0, 10, 10, 0.5f, "red", {{1, 2}}}, {1, 1, 10, 0, 10, 8, 1, "green"}})
            .Tag("SCRP")
            .String("function DoAnim() end");
        files.Add("anims/v.anm", anm.mBytes);
        auto animation = TAnimatedTexture::Get("anims/v.anm", "", "");
        ASSERT_NE(animation, nullptr) << version;
        TAnimatedTextureData const& data = animation->GetData();
        EXPECT_EQ(data.mName, "seq");
        EXPECT_EQ(data.mSource, "src");
        // Without an argument this is the sequence's own point, (3, 4) from the header; with a
        // frame index, as further down, it is that frame's point.
        EXPECT_EQ(animation->GetRegistrationPoint(), TPoint(3, 4));
        EXPECT_EQ(data.mImageHeight, 10);
        EXPECT_EQ(data.mImage, "sheet.png");
        ASSERT_EQ(animation->GetNumFrames(), 2);
        EXPECT_EQ(data.mFrames[1].mName, "green");
        EXPECT_EQ(animation->GetFrameRect(1), TRect(10, 0, 20, 8));
        EXPECT_EQ(animation->GetRegistrationPoint(0), TPoint(5, 5));
        // The same frame list is given for both versions, but the writer drops the 0.5 for version
        // 1, and the reader must then supply 1.
        EXPECT_FLOAT_EQ(data.mFrames[0].mAlpha, version == 1 ? 1.0f : 0.5f);
        EXPECT_FALSE(data.mFrames[0].HasTransform());
        ASSERT_EQ(data.mFrames[0].mAnchorCount, 1);
        EXPECT_EQ(data.mFrames[0].mAnchors[0].mY, 2);
        EXPECT_EQ(animation->GetScript(), "function DoAnim() end");
        // The animation goes before its registry is replaced, so that it does not outlive the
        // manager it was loaded under and the next version starts with an empty registry.
        animation.reset();
        registry = std::make_unique<TAssetManager>();
    }
}

TEST_F(AnimationTest, BinaryFileEndingAfterItsFramesGetsTheDefaultScript) {
    TAnmWriter anm;
    // The data stops right after the second frame, with no "SCRP" tag. That is a valid end of
    // file, and the default script is built for the two frames read.
    anm.Header(2, "sheet.png").Frames(2, {{0, 0, 0, 0, 10, 10, 1, "a"}, {0, 0, 10, 0, 10, 10, 1, "b"}});
    files.Add("anims/short.anm", anm.mBytes);
    auto animation = TAnimatedTexture::Get("anims/short.anm", "", "");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetScript(), "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");
}

TEST_F(AnimationTest, DamagedBinaryFilesFailOrKeepWhatTheyHold) {
    TAnmWriter good;
    good.Header(2, "sheet.png");
    // The intact header, up to and including the mask name, is the base from which the damaged
    // files are cut or extended.
    std::string header = good.mBytes;
    // Damage before the frame list fails the load, while damage inside it keeps what was read.
    // Cutting at 12 + 7 + 7 = 26 bytes leaves the tag and two integers, then "seq" and "src" with
    // their length words, and ends just before "IMGN". A count of -4 gives no frames, and a count
    // of 2000000000 followed by a single integer gives one frame, so neither count may be used
    // unchecked to size the array.
    struct Case {
        char const* what;
        std::string bytes;
        bool loads;
        int frames;
    } const cases[] = {
        {"wrong first tag", "ANIX" + header.substr(4), false, 0},
        {"no image tag", header.substr(0, 12 + 7 + 7), false, 0},
        {"no frame tag", header, false, 0},
        {"no frames", header + TAnmWriter().Tag("FRMS").Int(-4).mBytes, true, 0},
        {"count beyond the file", header + TAnmWriter().Tag("FRMS").Int(2000000000).Int(1).mBytes, true, 1},
        {"string longer than the file", header + TAnmWriter().Tag("FRMS").Int(1).Int(0).Int(0).Int(0).Int(0)
                                                     .Int(10).Int(10).Float(1).Float(-1e7f).Float(0).Float(0)
                                                     .Float(0).Float(0).Float(0).Int(2000000000).mBytes,
         true, 1},
    };
    for (Case const& c : cases) {
        files.Add("anims/d.anm", c.bytes);
        // Keeps the loader's complaints out of the test log. The text is thrown away, but the
        // capture still has to be closed, as GoogleTest allows one at a time.
        testing::internal::CaptureStderr();
        auto animation = TAnimatedTexture::Get("anims/d.anm", "", "");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(animation != nullptr, c.loads) << c.what;
        if (animation) {
            EXPECT_EQ(animation->GetNumFrames(), c.frames) << c.what;
        }
        registry = std::make_unique<TAssetManager>();
    }
}

TEST_F(AnimationTest, FileNamesWithoutExtensionAndTheKindOfFile) {
    TAnmWriter anm;
    // One frame here against three in the XML, so the frame count tells which of the two files was
    // loaded.
    anm.Header(2, "sheet.png").Frames(2, {{0, 0, 0, 0, 10, 10, 1, "a"}});
    files.Add("anims/run.anm", anm.mBytes);
    files.Add("anims/plain", kThreeFrameXml);
    files.Add("anims/both.xml", kThreeFrameXml);
    files.Add("anims/both.anm", anm.mBytes);
    // The kind is recognised in upper case too, and with more text after it, so it is not simply
    // the last extension that decides.
    files.Add("anims/named.ANM.v2", anm.mBytes);
    // A name without an extension is completed by trying the known ones; here just "anims/run.anm"
    // exists.
    auto run = TAnimatedTexture::Get("anims/run", "", "");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetNumFrames(), 1);
    EXPECT_EQ(TAnimatedTexture::Get("anims/plain", "", ""), nullptr);  // exists, but neither kind
    auto both = TAnimatedTexture::Get("anims/both", "", "");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetNumFrames(), 3);  // the XML file is tried first
    ASSERT_NE(TAnimatedTexture::Get("anims/named.ANM.v2", "", ""), nullptr);
    EXPECT_EQ(TAnimatedTexture::Get("anims/missing", "", ""), nullptr);
}

TEST_F(AnimationTest, RegistrySharesLiveAnimationsUnderTheirHandle) {
    files.Add("anims/walk.xml", kThreeFrameXml);
    files.Add("other.png", SheetPng());
    // The handle joins path, image and mask with colons. Empty overrides still leave their colons,
    // so the same file with a different sheet gets a different handle.
    EXPECT_EQ(TAnimatedTexture::GetHandle("anims/walk.xml", "", ""), "anims/walk.xml::");
    auto first = TAnimatedTexture::Get("anims/walk.xml", "", "");
    ASSERT_NE(first, nullptr);
    // The same handle gives the same object while someone holds it, so a current frame set through
    // one pointer is seen through the other.
    EXPECT_EQ(TAnimatedTexture::Get("anims/walk.xml", "", ""), first);
    EXPECT_EQ(TAnimatedTexture::InternalGet("anims/walk.xml::"), first);
    auto other = TAnimatedTexture::Get("anims/walk.xml", "other.png", "");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetData().mImage, "other.png");  // not under anims/, found as given
    // The registry must not own what it lists: dropping the last outside pointer destroys the
    // animation.
    std::weak_ptr<TAnimatedTexture> watch = first;
    first.reset();
    EXPECT_TRUE(watch.expired());
    // InternalGet looks up live animations and does not load. The file still exists, yet the
    // result is null once the animation is gone.
    EXPECT_EQ(TAnimatedTexture::InternalGet("anims/walk.xml::"), nullptr);
    EXPECT_TRUE(TAnimatedTexture::ClassId() != TTexture::ClassId());
    EXPECT_TRUE(other->IsKindOf(TTexture::ClassId()) && other->IsKindOf(TAsset::ClassId()));
}

TEST_F(AnimationTest, MissingSheetImageFailsTheLoad) {
    files.Add("anims/walk.xml", kThreeFrameXml);
    // The XML is good in both calls, and it is the override that cannot be found. A missing sheet
    // or mask fails the whole load rather than giving an animation that cannot be drawn properly.
    EXPECT_EQ(TAnimatedTexture::Get("anims/walk.xml", "nothere.png", ""), nullptr);
    EXPECT_EQ(TAnimatedTexture::Get("anims/walk.xml", "", "nomask.png"), nullptr);
}

TEST_F(AnimationTest, CurrentFrameSelectsSizeAndIgnoresValuesOutOfRange) {
    files.Add("anims/walk.xml", kThreeFrameXml);
    auto animation = TAnimatedTexture::Get("anims/walk.xml", "", "");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
    animation->SetCurrentFrame(2);
    // With three frames the accepted values run from -1 to 2. The values just outside that range
    // leave frame 2 selected; they are not clamped.
    for (int32_t ignored : {3, -2}) {
        animation->SetCurrentFrame(ignored);
        EXPECT_EQ(animation->GetCurrentFrame(), 2);
    }
    EXPECT_EQ(animation->GetWidth(), 10u);
    // Unlike -2, -1 is accepted and means that no frame is selected. The size is then 0 x 0.
    animation->SetCurrentFrame(-1);
    EXPECT_EQ(animation->GetWidth(), 0u);
    EXPECT_EQ(animation->GetHeight(), 0u);
}

TEST_F(AnimationTest, DrawsTheCurrentFrameAroundItsRegistrationPoint) {
    files.Add("anims/walk.xml", kThreeFrameXml);  // frame regx 5, regy 5 for all frames
    auto animation = TAnimatedTexture::Get("anims/walk.xml", "", "");
    ASSERT_NE(animation, nullptr);
    BeginFrame(TColor(0, 0, 0, 1));
    animation->SetCurrentFrame(0);
    // With the registration point at (5, 5), the 10 x 10 frame covers 95 to 104 in both directions
    // around (100, 100).
    animation->DrawSprite(At(100, 100));
    animation->SetCurrentFrame(1);
    animation->DrawSprite(200, 100, 1, 1, 0, 0);
    // With no frame selected the draw call must be harmless and leave the black background at
    // (300, 100).
    animation->SetCurrentFrame(-1);
    animation->DrawSprite(At(300, 100));
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(95, 95), 255, 0, 0));
    // 104 is the last covered pixel and 105 the first one outside, so an offset of a single pixel
    // would be noticed.
    EXPECT_TRUE(ColourNear(Pixel(104, 104), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(105, 105), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(199, 99), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(300, 100), 0, 0, 0));
}

TEST_F(AnimationTest, FrameAlphaTransformAndMirrorAdjustTheDrawing) {
    files.Add("anims/f.xml",
              "<sequence><img name=\"sheet.png\"/><framelist>"
              "<frame x=\"0\" y=\"0\" w=\"10\" h=\"10\" regx=\"2\" regy=\"0\"/>"
              "<frame x=\"10\" y=\"0\" w=\"10\" h=\"10\" alpha=\"0.5\"/>"
              "<frame x=\"20\" y=\"0\" w=\"10\" h=\"10\" xform=\"2 0 0 2 0 0\" alpha=\"1\"/>"
              "</framelist></sequence>");
    auto animation = TAnimatedTexture::Get("anims/f.xml", "", "");
    ASSERT_NE(animation, nullptr);
    BeginFrame(TColor(0, 0, 0, 1));
    animation->SetCurrentFrame(0);
    TDrawSpec mirrored = At(100, 100);
    // Unmirrored, the frame would cover x from 98 to 107. With the centre at 8 it covers 92 to
    // 101, and the four pixels checked below lie on and just beyond those edges.
    mirrored.mFlags = TDrawSpec::kMirrorX;  // centre x becomes 10 - 2 = 8
    animation->DrawSprite(mirrored);
    animation->SetCurrentFrame(1);
    animation->DrawSprite(At(200, 100));
    animation->SetCurrentFrame(2);
    animation->DrawSprite(At(300, 100));
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(92, 105), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(101, 105), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(91, 105), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(102, 105), 0, 0, 0));
    // Half of 255 over black is 127.5, so the green may come out as 127 or 128 depending on
    // rounding; the last argument widens the tolerance for that.
    EXPECT_TRUE(ColourNear(Pixel(201, 101), 0, 128, 0, 3));
    // Twice the size around the pivot (2, 0): x from 296 to 316, y from 100 to 120.
    EXPECT_TRUE(ColourNear(Pixel(314, 118), 0, 0, 255));
    // Just right of the enlarged frame. At its plain size the frame would end at 308, so the blue
    // pixel at 314 above proves the scaling and this one its limit.
    EXPECT_TRUE(ColourNear(Pixel(317, 101), 0, 0, 0));
}

TEST_F(AnimationTest, WrittenBinaryFileReadsBackAsTheXmlItCameFrom) {
    files.Add("anims/walk.xml",
              "<sequence name=\"walk\" source=\"walk.psd\">"
              "<img name=\"sheet.png\" mask=\"\" w=\"30\" h=\"10\" regx=\"1\" regy=\"2\"/><framelist>"
              "<frame name=\"a\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" regx=\"4\" regy=\"5\"/>"
              "<frame name=\"b\" x=\"10\" y=\"0\" w=\"10\" h=\"8\" xform=\"2 0 0 2 5 1\" alpha=\"0.5\">"
              "<anchor name=\"hand\" x=\"7\" y=\"8\"/></frame>"
              "</framelist><script luascript=\"function DoAnim() end\"/></sequence>");
    auto xml = TAnimatedTexture::Get("anims/walk.xml", "", "");
    ASSERT_NE(xml, nullptr);
    // Written under another extension, so the next Get has a different handle and really parses
    // the binary data instead of returning the animation already loaded.
    files.Add("anims/walk.anm", TAnimationFile::WriteAnm(xml->GetData()));
    auto anm = TAnimatedTexture::Get("anims/walk.anm", "", "");
    ASSERT_NE(anm, nullptr);
    TAnimatedTextureData const& a = xml->GetData();
    TAnimatedTextureData const& b = anm->GetData();
    EXPECT_EQ(b.mName, a.mName);
    EXPECT_EQ(b.mSource, a.mSource);
    EXPECT_EQ(b.mImage, a.mImage);
    EXPECT_EQ(b.mScript, a.mScript);
    EXPECT_EQ(TPoint(b.mRegX, b.mRegY), TPoint(a.mRegX, a.mRegY));
    EXPECT_EQ(b.mImageWidth, a.mImageWidth);
    // Must hold before the loop, which indexes both frame arrays up to 2.
    ASSERT_EQ(b.mFrameCount, 2);
    for (size_t i = 0; i < 2; ++i) {
        TAnimFrame const& fa = a.mFrames[i];
        TAnimFrame const& fb = b.mFrames[i];
        EXPECT_EQ(fb.mName, fa.mName);
        EXPECT_EQ(anm->GetFrameRect(int32_t(i)), xml->GetFrameRect(int32_t(i)));
        EXPECT_EQ(anm->GetRegistrationPoint(int32_t(i)), xml->GetRegistrationPoint(int32_t(i)));
        // Exact comparison on purpose: the binary form should give back the same float, not a
        // rounded one.
        EXPECT_EQ(fb.mAlpha, fa.mAlpha);
        // All six values are compared for frame "a" as well, which has no transform, so whatever
        // marks its absence must survive the round trip too.
        EXPECT_EQ(std::vector<float>(fb.mTransform, fb.mTransform + 6),
                  std::vector<float>(fa.mTransform, fa.mTransform + 6));
        EXPECT_EQ(fb.mAnchorCount, fa.mAnchorCount);
    }
    EXPECT_EQ(b.mFrames[1].mAnchors[0].mName, "hand");
}
