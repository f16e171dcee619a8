// The asset map: finding files by standard extensions, choosing the loader by extension,
// registry handles, sharing with other users of a file, and its messages.
#include <algorithm>
#include <cinttypes>

#include "../gl/glfixture.h"
#include "animation/animatedtexture.h"
#include "graphics/assetmanager.h"
#include "media/assetmap.h"
#include "../graphics/imagefiles.h"
#include "graphics/model.h"
#include "lua/scriptcode.h"
#include "sound/sound.h"

namespace {

class AssetMapTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        files.Add("a/b.png", Png());
        files.Add("sprites/hero.png", Png());
    }

    // A valid 4 by 4 image of a single colour, for tests that need a file that decodes.
    static std::string Png() { return WritePng(4, 4, [](int, int) { return Solid(9, 8, 7); }); }

    // What the map logs while the action runs.
    template <class F>
    static std::string Logged(F action) {
        // Calls to Logged must not be nested: googletest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }

    // Members are destroyed in reverse order, so the map drops its assets while the registry and
    // the files still exist.
    TAssetManager registry;
    TMemoryImages files;
    TAssetMap map;
};

}  // namespace

TEST(SoundHandle, GroupComesFromTheOptionsAndTheMiddleFieldIsZero) {
    // A handle is the file name as given, then 0, then the group. The name is not stripped of its
    // own options, so "a.ogg?group=3" stays whole. A missing or non-numeric group gives 0, and the
    // group is also found after another option, as in "?loop&group=12".
    struct {
        char const *file, *options, *handle;
    } const cases[] = {{"a.ogg?group=3", "?group=3", "a.ogg?group=3;0;3"},
                       {"a.ogg", "", "a.ogg;0;0"},
                       {"a.ogg", "?loop", "a.ogg;0;0"},
                       {"a.ogg", "?group=x", "a.ogg;0;0"},
                       {"a.ogg", "?loop&group=12", "a.ogg;0;12"}};
    for (auto const& c : cases) EXPECT_EQ(SoundHandle(c.file, c.options), c.handle) << c.options;
}

TEST_F(AssetMapTest, OptionsStayInTheKeyAndReachTheTextureLoader) {
    // Backslashes become slashes both when adding and when querying, so either spelling finds the
    // one entry.
    map.AddAsset("a\\b.png?mipmap", nullptr, false);
    ASSERT_TRUE(map.QueryAsset("a/b.png?mipmap"));
    EXPECT_TRUE(map.QueryAsset("a\\b.png?mipmap"));
    std::shared_ptr<TTexture> texture = map.GetTexture("a/b.png?mipmap");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureData()->mName, "a/b.png?mipmap");
    EXPECT_TRUE(texture->GetTextureData()->HasFlag(TTextureData::kMipmap));
    // The map's handle is the requested name followed by the options and ":tex". The name already
    // contains the options, so they appear twice.
    EXPECT_EQ(registry.GetAsset("a/b.png?mipmap?mipmap:tex"), texture);
    EXPECT_EQ(registry.GetAsset("a/b.png?mipmap:tex"), texture);  // the texture's own handle
}

TEST_F(AssetMapTest, NameWithoutExtensionFindsTheFileAndKeepsTheRequestedName) {
    map.AddAsset("sprites/hero", nullptr, false);
    std::shared_ptr<TTexture> hero = map.GetTexture("sprites/hero");
    ASSERT_NE(hero, nullptr);
    // The texture carries the name of the file that was found, while the map and its registry
    // handle keep the name that was asked for. Querying with the extension therefore finds
    // nothing.
    EXPECT_EQ(hero->GetTextureData()->mName, "sprites/hero.png");
    EXPECT_EQ(registry.GetAsset("sprites/hero:tex"), hero);
    EXPECT_FALSE(map.QueryAsset("sprites/hero.png"));
}

TEST_F(AssetMapTest, TwoMapsShareOneTextureWithEachOtherAndWithTextureGet) {
    TAssetMap other;
    map.AddAsset("sprites/hero", nullptr, false);
    other.AddAsset("sprites/hero", nullptr, false);
    // Guards the comparisons below, which would also hold between null pointers.
    ASSERT_NE(map.GetTexture("sprites/hero"), nullptr);
    EXPECT_EQ(map.GetTexture("sprites/hero"), other.GetTexture("sprites/hero"));
    EXPECT_EQ(map.GetTexture("sprites/hero"), TTexture::Get("sprites/hero.png", 0));
}

TEST_F(AssetMapTest, UnknownExtensionsAndMissingFilesAreReportedUnlessQuiet) {
    // Both files exist but have no loader, since extensions are matched by case. They are reported
    // as loading errors, whereas a name with no file at all, such as gone?x, gets the message
    // listing the extensions tried.
    files.Add("y.PNG", Png());
    files.Add("noextension", Png());
    EXPECT_NE(Logged([&] { map.AddAsset("y.PNG", nullptr, false); }).find("TAssetMap::AddAsset: Error loading y.PNG"),
              std::string::npos);
    EXPECT_NE(Logged([&] { map.AddAsset("noextension", nullptr, false); })
                  .find("TAssetMap::AddAsset: Error loading noextension"),
              std::string::npos);
    EXPECT_NE(Logged([&] { map.AddAsset("gone?x", nullptr, false); })
                  .find("TAssetMap::AddAsset: Failed to find asset gone?x with any standard extension "
                        "(jpg/jp2/png/anm/xml/ogg/mesh)"),
              std::string::npos);
    EXPECT_EQ(Logged([&] {
                  map.AddAsset("gone", nullptr, true);
                  map.AddAsset("y.PNG", nullptr, true);
              }),
              "");
    // None of the failures may leave an entry behind, whether it was reported or quiet.
    EXPECT_FALSE(map.QueryAsset("y.PNG"));
    EXPECT_FALSE(map.QueryAsset("gone"));
    EXPECT_FALSE(map.QueryAsset("noextension"));
}

// A damaged image: quietly nothing at all; otherwise the map's one line, nothing from the
// decoders or the texture loader beneath it.
TEST_F(AssetMapTest, DamagedImagesLogOnlyTheMapsLineAndNothingWhenQuiet) {
    std::string jpeg = WriteJpeg(8, 8, [](int, int) { return Solid(1, 2, 3); });
    files.Add("text.png", "plain text, no image");
    // Forty bytes hold the PNG signature and header chunk (8 + 25 = 33) and break off in the data
    // after them, so the failure comes later than with plain text.
    files.Add("cut.png", Png().substr(0, 40));
    files.Add("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    files.Add("text.jp2", "plain text, no signature");
    for (char const* name : {"text.png", "cut.png", "cut.jpg", "text.jp2"}) {
        EXPECT_EQ(Logged([&] { map.AddAsset(name, nullptr, true); }), "") << name;
        // Loading the texture directly is silent as well, so the single line counted below comes
        // from the map.
        EXPECT_EQ(Logged([&] { EXPECT_EQ(TTexture::Get(name, 0), nullptr); }), "") << name;
        std::string log = Logged([&] { map.AddAsset(name, nullptr, false); });
        EXPECT_NE(log.find(std::string("TAssetMap::AddAsset: Error loading ") + name), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(map.QueryAsset(name));
    }
}

TEST_F(AssetMapTest, AGivenAssetIsStoredAsItIsWithoutTheRegistry) {
    // No such file exists. A ready asset skips the search and the loaders, and only its name is
    // normalized. The registry has no entry with or without the options.
    auto model = std::make_shared<TModel>();
    map.AddAsset("no\\such.mesh?x", model, false);
    EXPECT_TRUE(map.QueryAsset("no/such.mesh?x"));
    EXPECT_EQ(registry.GetAsset("no/such.mesh?x"), nullptr);
    EXPECT_EQ(registry.GetAsset("no/such.mesh"), nullptr);
}

TEST_F(AssetMapTest, GetTextureOfOtherKindsIsSilentlyEmptyAndOfMissingNamesLogged) {
    // The map returns a non-null sound even for this content, so no real audio is needed.
    files.Add("click.ogg", "not really a sound");
    map.AddAsset("click", nullptr, true);
    ASSERT_TRUE(map.QueryAsset("click"));
    EXPECT_NE(map.GetSound("click"), nullptr);
    EXPECT_NE(registry.GetAsset("click;0;0"), nullptr);
    // An entry of another kind gives null without a message; only a name that is not in the map is
    // logged.
    EXPECT_EQ(Logged([&] { EXPECT_EQ(map.GetTexture("click"), nullptr); }), "");
    EXPECT_NE(Logged([&] { EXPECT_EQ(map.GetTexture("nothing"), nullptr); })
                  .find("Texture asset not found: nothing (auto load set to false)"),
              std::string::npos);
    EXPECT_NE(Logged([&] { EXPECT_EQ(map.GetSound("nothing"), nullptr); }).find("Sound asset not found: nothing"),
              std::string::npos);
    map.AddAsset("sprites/hero", nullptr, false);
    EXPECT_EQ(map.GetSound("sprites/hero"), nullptr);
}

TEST_F(AssetMapTest, AutoLoadFetchesNamesNotYetInTheMap) {
    // With this set, a lookup loads a missing name first and stores it under the normalized
    // spelling.
    map.mAutoLoad = true;
    EXPECT_NE(map.GetTexture("sprites\\hero"), nullptr);
    EXPECT_TRUE(map.QueryAsset("sprites/hero"));
    EXPECT_NE(Logged([&] { map.GetTexture("nothing"); }).find("(auto load set to true)"), std::string::npos);
}

TEST_F(AssetMapTest, ModelsAndScriptsLoadThroughTheirOwnKinds) {
    // The explicit length is needed: the literal contains zero bytes, and without it the string
    // would end at the first of them.
    std::string mesh("TRIS\x01\x00\x00\x00", 8);
    mesh += std::string(16, '\0');
    files.Add("props/rock.mesh", mesh);
    files.Add("scripts/start.lua", "return 1");
    // The null pointer ends the list, as AddAssets gets no count. A list holding only that
    // terminator adds nothing.
    char const* const names[] = {"props/rock", "scripts/start", nullptr};
    map.AddAssets(names);
    ASSERT_TRUE(map.QueryAsset("props/rock"));
    ASSERT_TRUE(map.QueryAsset("scripts/start"));
    // The model is registered under the requested name, yet it is the same object that TModel::Get
    // returns for the full file name.
    EXPECT_EQ(AssetCast<TModel>(registry.GetAsset("props/rock")), TModel::Get("props/rock.mesh"));
    EXPECT_NE(AssetCast<TScriptCode>(registry.GetAsset("scripts/start")), nullptr);
    char const* const none[] = {nullptr};
    map.AddAssets(none);
}

TEST_F(AssetMapTest, DestroyingTheMapReleasesItsAssets) {
    std::weak_ptr<TTexture> watch;
    {
        TAssetMap local;
        local.AddAsset("sprites/hero", nullptr, false);
        // A weak pointer watches the texture without keeping it alive, so its expiry shows that
        // the registry does not hold a lasting reference either.
        watch = local.GetTexture("sprites/hero");
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(registry.GetAsset("sprites/hero:tex"), nullptr);
}

TEST_F(AssetMapTest, AnimationFilesComeBeforeImagesAndAreTextures) {
    files.Add("anims/sheet.png", WritePng(20, 10, [](int, int) { return Solid(255, 0, 0); }));
    // Shares its base name with the animation file, so the lookup has to choose between them.
    files.Add("anims/x.png", Png());
    // Two frames, each 10 by 10, lie side by side on the 20 by 10 sheet, hence the frame count of
    // 2.
    files.Add("anims/x.xml",
              "<sequence name=\"walk\" source=\"walk.psd\">"
              "<img name=\"sheet.png\" w=\"20\" h=\"10\" regx=\"1\" regy=\"2\"/>"
              "<framelist>"
              "<frame name=\"a\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
              "<frame name=\"b\" x=\"10\" y=\"0\" w=\"10\" h=\"10\"/>"
              "</framelist></sequence>");
    map.AddAsset("anims/x", nullptr, false);
    std::shared_ptr<TTexture> texture = map.GetTexture("anims/x");
    ASSERT_NE(texture, nullptr);
    // Only an animated texture passes this cast; a plain one made from x.png would give null.
    auto animation = std::shared_ptr<TAsset>(texture)->GetCast<TAnimatedTexture>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetNumFrames(), 2);
    EXPECT_EQ(registry.GetAsset("anims/x::"), texture);
}
