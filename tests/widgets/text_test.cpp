// The text widget: creation from a description (font record, labels, the empty-box error),
// scrolling, drawing, and links that run the command of the button of the same name.
#include "widgets/button.h"
#include "widgets/text.h"
#include "text/textgraphic.h"
#include "widgetfixture.h"

namespace {

// The tests create TText widgets from descriptions and look at the text graphic behind them for
// font, line heights, scroll position and highlighted link. TextLinkTest adds a button and a plain
// window whose names equal the ids of two links in the text. A press on a link followed by a
// release on the same link looks up the window of that name and runs its command, which the tests
// count in runs and see as a message after Dispatch.
class TextTest : public WidgetTest {
protected:
    // The box is fixed at 200 x 100 here, so the test of an empty box writes its whole description
    // itself.
    TText* MakeText(std::string const& fields) {
        return Make(new TText(), "{ w = 200, h = 100, " + fields + " }");
    }
    // The line height stands in for the font size; it needs a text graphic with at least one line.
    static int FirstLineHeight(TText* text) { return text->GetTextGraphic()->GetLines()[0]->mHeight; }
};

TEST_F(TextTest, TheFontRecordDefaultsToGreenSixteenAndASizeOfZeroIsTwelve) {
    TText* plain = MakeText("label = 'Hg'");
    TText* zero = MakeText("label = 'Hg', font = { '__DEFAULT', 0 }");
    TText* twelve = MakeText("label = 'Hg', font = { '__DEFAULT', 12 }");
    TText* sixteen = MakeText("label = 'Hg', font = { '__DEFAULT', 16, { 0, 1, 0, 1 } }");
    EXPECT_EQ(plain->GetTextGraphic()->GetFont(), "__DEFAULT");
    EXPECT_EQ(FirstLineHeight(zero), FirstLineHeight(twelve));
    EXPECT_EQ(FirstLineHeight(plain), FirstLineHeight(sixteen));
    // This keeps the two equalities above meaningful: they would also hold if the size had no
    // effect on the height.
    EXPECT_GT(FirstLineHeight(plain), FirstLineHeight(twelve));

    BeginFrame(TColor(0, 0, 0, 1));
    plain->Draw();
    TRect bounds;
    plain->GetTextBounds(&bounds);
    // One clearly green pixel within the text bounds is enough, and the search stops there. The
    // limits leave out the blended pixels at the edges of the letters.
    bool green = false;
    for (int x = bounds.left; x < bounds.right && !green; ++x)
        for (int y = bounds.top; y < bounds.bottom && !green; ++y) {
            TColor32 c = Pixel(x, y);
            green = c.Green() > 200 && c.Red() < 40 && c.Blue() < 40;
        }
    EXPECT_TRUE(green) << "no green text drawn";
    EndFrame();
}

TEST_F(TextTest, LabelsAreLookedUpOnlyWhenLookUpIsOnAndNotForLiteralsOrNumbers) {
    // The leading "#" marks a literal and is removed only while look-up is on; with look-up off it
    // is ordinary text and stays.
    struct Case {
        bool lookUp;
        char const* label;
        char const* shown;
    } const cases[] = {
        {true, "#word", "word"},
        {true, "12.50", "12.50"},
        {true, "title", "title"},  // no string table here: the label stays
        {false, "#word", "#word"},
        {false, "title", "title"},
    };
    for (Case const& c : cases) {
        // The setting is shared state of the script, so each case sets it anew and then checks
        // that creating the widget left it as it was.
        script.stringTable = c.lookUp;
        TText* text = MakeText(std::string("label = '") + c.label + "'");
        EXPECT_EQ(text->GetText(), c.shown) << c.label;
        EXPECT_EQ(script.stringTable, c.lookUp) << "the look-up setting was not restored";
    }
}

TEST_F(TextTest, AnEmptyBoxIsLoggedAndTheWidgetStaysInert) {
    ::testing::internal::CaptureStderr();
    // The width of 0 makes creation fail before there is a text graphic. Every later call has to
    // cope with that: the mouse is not taken, SetText drops its text, and a direct Create with an
    // empty box returns false.
    TText* text = Make(new TText(), "{ name = 'n', label = 'l', w = 0, h = 20 }");
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR: Attempting to create text window of size(0,20): named 'n', label 'l'"),
              std::string::npos);
    EXPECT_EQ(text->GetTextGraphic(), nullptr);
    EXPECT_FALSE(text->OnMouseDown(TPoint(1, 1)));
    EXPECT_FALSE(text->OnMouseUp(TPoint(1, 1)));
    EXPECT_FALSE(text->OnMouseMove(TPoint(1, 1)));
    text->SetText("x");
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->GetLineCount(), 0);
    EXPECT_FALSE(text->Create("x", 0, 10, 0, nullptr, 16, TColor(1, 1, 1, 1)));
}

TEST_F(TextTest, OnlyReplacingAShownTextInvalidatesTheScreen) {
    TText* text = MakeText("label = ''");
    // Draws the stack and tells whether that left the screen valid. The fake clock moves on by 100
    // before each draw.
    auto drawn = [&] {
        gFakeNow += 100;
        manager->DrawStack();
        return !manager->IsScreenInvalid();
    };
    // The screen has to be valid first, or the checks below could not tell who invalidated it.
    // Filling an empty text and setting the same text again leave it valid; replacing "first" with
    // "second" does not.
    ASSERT_TRUE(drawn());
    text->SetText("first");
    EXPECT_FALSE(manager->IsScreenInvalid());
    text->SetText("first");
    EXPECT_FALSE(manager->IsScreenInvalid());
    text->SetText("second");
    EXPECT_TRUE(manager->IsScreenInvalid());
}

TEST_F(TextTest, ScrollRunsFromTheFirstLineToHalfALineBeyondTheLastPage) {
    TText* text = MakeText("label = 'one line'");
    text->SetScroll(0, 0);
    EXPECT_FLOAT_EQ(text->GetTextGraphic()->GetScroll(), 0.0f);
    text->SetScroll(1, 0);
    EXPECT_FLOAT_EQ(text->GetTextGraphic()->GetScroll(), 0.5f);
}

// A button whose command counts its runs.
class TCountingAction : public TButton::Action {
public:
    explicit TCountingAction(int* runs) : mRuns(runs) {}
    void DoAction(TButton*) override { ++*mRuns; }

private:
    // Points at the fixture's counter, which has to outlive the button that holds the action.
    int* mRuns;
};

class TextLinkTest : public TextTest {
protected:
    // The base fixture goes first because it provides the dialog that adopts the windows. "plain"
    // is a TWindow on purpose: it is found by name but has no command to run.
    void SetUp() override {
        TextTest::SetUp();
        button = new TButton();
        button->SetName("go");
        button->SetCommand(new TCountingAction(&runs));
        dialog->AdoptChild(button, false);
        text = MakeText("label = '<a id=\"go\">GOGOGO</a> <a id=\"plain\">PLAIN</a>'");
        other = new TWindow();
        other->SetName("plain");
        dialog->AdoptChild(other, false);
    }

    // Probes the row y = 8 from the left until Pick reports the link, then steps 2 further in,
    // away from the link's edge. If the link is not found, the test is marked as failed and a
    // default point returned.
    TPoint OnLink(char const* id) {
        for (int x = 0; x < 200; ++x)
            if (text->GetTextGraphic()->Pick(TPoint(x, 8), 0) == id) return TPoint(x + 2, 8);
        ADD_FAILURE() << "no link " << id;
        return TPoint();
    }

    TButton* button = nullptr;
    TWindow* other = nullptr;
    TText* text = nullptr;
    int runs = 0;
};

TEST_F(TextLinkTest, ReleasingOnTheSameLinkRunsTheButtonsCommand) {
    EXPECT_TRUE(text->OnMouseDown(OnLink("go")));
    EXPECT_TRUE(text->OnMouseUp(OnLink("go")));
    // The command has run by the time OnMouseUp returns; the button's message arrives only with
    // Dispatch.
    EXPECT_EQ(runs, 1);
    Dispatch();
    EXPECT_EQ(script.received, (std::vector<std::string>{"3:go"}));
}

TEST_F(TextLinkTest, ReleasingElsewhereRunsNothing) {
    EXPECT_FALSE(text->OnMouseDown(TPoint(199, 90)));  // no link there: the click is not taken
    // With no press on a link before it, a release on one is not taken.
    EXPECT_FALSE(text->OnMouseUp(OnLink("go")));
    EXPECT_TRUE(text->OnMouseDown(OnLink("go")));
    // A release after a press on a link is taken wherever it happens, but the command needs the
    // same link both times.
    EXPECT_TRUE(text->OnMouseUp(OnLink("plain")));
    EXPECT_TRUE(text->OnMouseDown(OnLink("go")));
    EXPECT_TRUE(text->OnMouseUp(TPoint(199, 90)));
    EXPECT_EQ(runs, 0);
}

TEST_F(TextLinkTest, ALinkNamingNoButtonIsLogged) {
    ::testing::internal::CaptureStderr();
    text->OnMouseDown(OnLink("plain"));
    text->OnMouseUp(OnLink("plain"));
    // Links are resolved by name at the click, not when the text is created, so renaming the
    // button afterwards breaks its link.
    button->SetName("renamed");
    text->OnMouseDown(OnLink("go"));
    text->OnMouseUp(OnLink("go"));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR: Command window plain not a derived class of TButton"), std::string::npos);
    EXPECT_NE(log.find("ERROR: Command window go not found"), std::string::npos);
    EXPECT_EQ(runs, 0);
}

TEST_F(TextLinkTest, HoveringALinkCapturesTheMouseUntilItLeaves) {
    // The result tells whether the highlight changed: true on entering the link, false for the
    // same point again.
    EXPECT_TRUE(text->OnMouseMove(OnLink("go")));
    EXPECT_EQ(text->GetTextGraphic()->GetHighlight(), "go");
    EXPECT_FALSE(text->OnMouseMove(OnLink("go")));  // no change
    auto const& listeners = manager->GetMouseListeners();
    // Exactly one entry: the second move must not register the text again, or leaving could let go
    // of only one of two.
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), text), 1);
    EXPECT_TRUE(text->OnMouseLeave());
    EXPECT_EQ(text->GetTextGraphic()->GetHighlight(), "");
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), text), 0);
}

}  // namespace
