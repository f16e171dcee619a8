/*
 * Steps a flash minder through its turns on a fake player and reads the outcome from the player's
 * pages and closings, the calls on the window switch and the manager's drawing flag. StartFlash
 * just leaves a request; a later Update takes it up once the mouse button is released, and further
 * updates watch for the movie's end page. The mouse and playing flags are global, so each test
 * begins with the button up and ends by dumping whatever still runs.
 */
#include "events/eventtranslator.h"
#include "../online/flashfixture.h"
#include "gfx/flashminder.h"
#include "online/flashhost.h"
#include "util/mousedown.h"

namespace {

// Appends a word for each switch, so one string such as "to from to " shows both the number of
// calls and their order.
class TSwitchRecord : public tFlashWindowSwitch {
public:
    void ToFlashWindow() override { calls += "to "; }
    void FromFlashWindow() override { calls += "from "; }
    std::string calls;
};

// A scheduler of its own (the global one lives for the whole run) on the fake player.
class FlashMinderTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        UseFakePlayer();
        AddDiskFile("movies/first.swf");
        AddDiskFile("movies/second.swf");
        minder.SetFlashWindowSwitch(&window);
        g_MouseDown = false;
    }
    // The movie is dumped while the switch, the player and the front end still exist, since
    // closing a movie uses them.
    void TearDown() override {
        minder.DumpFlash();
        g_MouseDown = false;
        FlashTest::TearDown();
    }
    // The page of the movie playing now.
    std::string PlayingPage() const { return player.pages.empty() ? "" : player.pages.back().first; }

    // Declared before the minder, which keeps a pointer to it, so it is destroyed after the
    // minder.
    TSwitchRecord window;
    tFlashMinder minder;
};

}  // namespace

TEST_F(FlashMinderTest, RequestWaitsForTheButtonToBeUp) {
    minder.StartFlash("movies/first.swf");
    EXPECT_FALSE(minder.IsActive()) << "nothing happens before the next turn";
    g_MouseDown = true;
    minder.Update();
    EXPECT_FALSE(minder.IsActive());
    g_MouseDown = false;
    minder.Update();
    EXPECT_TRUE(minder.IsActive());
    EXPECT_TRUE(minder.GetPending().empty());
    EXPECT_EQ(window.calls, "to ");
    EXPECT_NE(PlayingPage().find("movies/first.swf"), std::string::npos);
    EXPECT_TRUE(manager->GetDrawingDisabled());
}

TEST_F(FlashMinderTest, MovieEndsAtItsEndPage) {
    minder.StartFlash("movies/first.swf");
    minder.Update();
    // A second turn without a change of location shows that the movie is not ended merely by time
    // passing.
    minder.Update();
    EXPECT_TRUE(minder.IsActive());
    ASSERT_FALSE(player.pages.empty());
    size_t at = player.pages[0].first.find("&endurl=");
    // The end address is cut out of the page: it starts 8 characters after the match, the length
    // of "&endurl=", and runs to the next double quote. With the match at 10 and the quote at 23
    // it is the 5 characters from 18. Placing the player there plays the movie's end.
    player.location = player.pages[0].first.substr(at + 8, player.pages[0].first.find('"', at) - at - 8);
    minder.Update();
    EXPECT_FALSE(minder.IsActive());
    EXPECT_EQ(window.calls, "to from ");
    EXPECT_FALSE(manager->GetDrawingDisabled());
    EXPECT_EQ(player.closed, 1);
}

TEST_F(FlashMinderTest, MissingMovieOpensAndClosesTheDialogAtOnce) {
    minder.StartFlash("movies/none.swf");
    // The request is taken up before the file is found to be missing, so the window is switched
    // there and back within one turn.
    minder.Update();
    EXPECT_FALSE(minder.IsActive());
    EXPECT_EQ(window.calls, "to from ");
}

TEST_F(FlashMinderTest, LaterRequestReplacesEarlierAndRunningMovies) {
    minder.StartFlash("movies/first.swf");
    minder.StartFlash("movies/second.swf");
    minder.Update();
    // A single page was opened, so the first request was replaced and not put in a line.
    ASSERT_EQ(player.pages.size(), 1u);
    EXPECT_NE(PlayingPage().find("movies/second.swf"), std::string::npos);

    minder.StartFlash("movies/first.swf");
    minder.Update();
    EXPECT_TRUE(minder.IsActive());
    EXPECT_EQ(player.closed, 1) << "the running movie was dropped first";
    EXPECT_NE(PlayingPage().find("movies/first.swf"), std::string::npos);
    // The "from" in the middle shows that the running movie gave the window back before the new
    // one took it.
    EXPECT_EQ(window.calls, "to from to ");
}

TEST_F(FlashMinderTest, DumpWithoutMovieDoesNothing) {
    // With nothing playing, a dump must not call FromFlashWindow, as there was no switch to undo.
    minder.DumpFlash();
    EXPECT_EQ(window.calls, "");
    minder.StartFlash("movies/first.swf");
    minder.Update();
    minder.DumpFlash();
    EXPECT_FALSE(minder.IsActive());
    EXPECT_FALSE(gbFlashPlaying);
    EXPECT_EQ(window.calls, "to from ");
}
