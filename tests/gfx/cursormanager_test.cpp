// Named cursors: which images reach the platform, and when.
#include <vector>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "graphics/assetmanager.h"
#include "gfx/cursormanager.h"
#include "util/zrlog.h"

namespace {

// The log observer is a plain function pointer and cannot carry a fixture, so the messages go to a
// global that the test clears before use.
std::vector<std::string> gLogged;
void KeepLog(char const* message) { gLogged.push_back(message); }

// One entry for each call of the installer, in order, so the tests can check both the count and
// the sequence.
struct Installed {
    std::shared_ptr<TTexture> image;
    TPoint hotSpot;
    bool hardware;
};

class CursorTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // cur/lonely has a hardware image but no software one, which the last test needs.
        for (char const* name : {"cur/arrow.hw.png", "cur/arrow.sw.png", "cur/hand.hw.png", "cur/hand.sw.png",
                                 "cur/lonely.hw.png"})
            files.Add(name, WritePng(8, 8, [](int, int) { return Solid(10, 20, 30); }));
        cursors.SetInstaller([this](std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware) {
            installed.push_back({image, hotSpot, hardware});
        });
        // The fractional hot spot shows the conversion to whole pixels: (3.7, 2.2) reaches the
        // installer as (3, 2), cut off and not rounded.
        cursors.AddCursorDef("cursor", "cur/arrow.hw", "cur/arrow.sw", {3.7f, 2.2f});
        cursors.AddCursorDef("cursor_object", "cur/hand.hw", "cur/hand.sw", {1, 1});
    }

    TAssetManager registry;
    TMemoryImages files;
    tCursorManager cursors;
    std::vector<Installed> installed;
};

}  // namespace

TEST_F(CursorTest, InstallsSoftwareThenHardwareOnceWhileCurrent) {
    cursors.ActivateCursor("cursor");
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_FALSE(installed[0].hardware);
    EXPECT_TRUE(installed[0].image->IsSimple());
    EXPECT_TRUE(installed[1].hardware);
    EXPECT_NE(installed[0].image, installed[1].image);
    EXPECT_EQ(installed[1].hotSpot, TPoint(3, 2));

    // The name is already current, so nothing is installed a second time.
    cursors.ActivateCursor("cursor");
    EXPECT_EQ(installed.size(), 2u);
}

TEST_F(CursorTest, UndefinedNameBecomesCurrentWithoutInstalling) {
    gLogged.clear();
    zrSetLogObserver(&KeepLog);
    // The unknown name becomes current in spite of the failure, so the second call counts as a
    // repeat and logs nothing.
    cursors.ActivateCursor("cursor_ghost");
    cursors.ActivateCursor("cursor_ghost");
    zrSetLogObserver(nullptr);
    EXPECT_EQ(gLogged, std::vector<std::string>{"Failed to ActivateCursor(cursor_ghost)\n"}) << "logged once";
    EXPECT_EQ(cursors.GetCurrentCursor(), str("cursor_ghost"));
    EXPECT_FALSE(cursors.HasCursorDef("cursor_ghost"));
    EXPECT_TRUE(installed.empty());
    // The failed name does not block later changes: a defined cursor still installs its two
    // images.
    cursors.ActivateCursor("cursor_object");
    EXPECT_EQ(installed.size(), 2u);
}

TEST_F(CursorTest, ReplacedDefinitionShowsOnlyAfterSwitchingAwayAndBack) {
    cursors.ActivateCursor("cursor");
    std::shared_ptr<TTexture> oldHardware = installed.back().image;
    // A new definition does not touch the cursor on show, and activating the same name again is a
    // repeat that changes nothing.
    cursors.AddCursorDef("cursor", "cur/hand.hw", "cur/hand.sw", {0, 0});
    cursors.ActivateCursor("cursor");
    EXPECT_EQ(installed.size(), 2u);

    cursors.ActivateCursor("cursor_object");
    cursors.ActivateCursor("cursor");
    // Three activations took effect, with two images each: entries 0 and 1 for the arrow, 2 and 3
    // for cursor_object, 4 and 5 for the redefined cursor. Entry 3 is therefore the hardware hand,
    // and entry 5 must be the same texture.
    ASSERT_EQ(installed.size(), 6u);
    EXPECT_NE(installed.back().image, oldHardware);
    EXPECT_EQ(installed.back().image, installed[3].image) << "the hand images, shared";
}

TEST_F(CursorTest, MissingSoftwareImageInstallsOnlyTheHardwareOne) {
    cursors.AddCursorDef("cursor_lonely", "cur/lonely.hw", "cur/lonely.sw", {0, 0});
    // The software image would come first, but it cannot be loaded and is passed over without
    // stopping the hardware one.
    cursors.ActivateCursor("cursor_lonely");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_TRUE(installed[0].hardware);
}
