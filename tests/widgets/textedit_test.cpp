// The text entry: the length and font filters and their refusal notices, editing over
// multi-byte characters, the password display and caret, ignored characters, Return, paste, the
// change message and the shared tab order.
#include "widgets/textedit.h"
#include "text/textgraphic.h"
#include "widgetfixture.h"

namespace {

// An entry that records refusal notices (once each: the character-level notice also reaches the
// byte-level filter) and pastes a text of the test's choosing.
class TProbeEntry : public TTextEdit {
public:
    bool KeyHit(eKeyType kind, char c) override {
        // While the base class handles a character-level refusal, mInNotice is set, so the
        // byte-level repeat is forwarded but not recorded. The cast to unsigned char keeps a byte
        // above 127 from being sign-extended into a huge unsigned value.
        if (kind == kRefused && !mInNotice) refused.push_back(static_cast<unsigned char>(c));
        return TTextEdit::KeyHit(kind, c);
    }
    bool KeyHitUTF8(eKeyType kind, unsigned int code) override {
        if (kind != kRefused) return TTextEdit::KeyHitUTF8(kind, code);
        // The code is recorded before forwarding, and the flag spans just the base call. If it
        // stayed set, later byte-level refusals would go missing from the list.
        refused.push_back(code);
        mInNotice = true;
        bool accepted = TTextEdit::KeyHitUTF8(kind, code);
        mInNotice = false;
        return accepted;
    }
    str GetClipboardText() override { return clipboard; }

    std::vector<unsigned> refused;
    str clipboard;

private:
    bool mInNotice = false;
};

str const kEAcute = "\xC3\xA9";

class TextEditTest : public WidgetTest {
protected:
    // The fields are spliced in ahead of the closing brace. Lua allows a trailing comma, so an
    // empty string still gives a valid table. With no parent given, Make puts the entry in the
    // dialog.
    TProbeEntry* MakeEntry(std::string const& fields = "", TWindow* parent = nullptr) {
        return Make(new TProbeEntry(), "{ w = 200, h = 30, " + fields + " }", parent);
    }
    // Sends one byte at a time up to the terminator and ignores the results, so a test that cares
    // about a refusal must call OnChar itself.
    static void Type(TTextEdit* entry, char const* text) {
        for (char const* p = text; *p; ++p) entry->OnChar(*p);
    }
    // What the entry shows, caret markup included.
    static str Shown(TTextEdit* entry) { return entry->TText::GetText(); }
    // Moves the clock and nothing else: 500 lies in the blink's visible phase, 100 in its hidden
    // one. The shown text follows at the next edit or OnTaskAnimate.
    void ShowCaret(bool visible) {
        gFakeNow = visible ? 500 : 100;
    }
};

TEST_F(TextEditTest, TheLengthLimitCountsBytesOutsideUtf8ModeAndCharactersInIt) {
    // With no length in the description, nine bytes fit and the tenth is refused without altering
    // the text.
    TProbeEntry* bytes = MakeEntry();
    Type(bytes, "123456789");
    EXPECT_EQ(bytes->GetText(), "123456789");
    EXPECT_FALSE(bytes->OnChar('X'));
    EXPECT_EQ(bytes->GetText(), "123456789");
    EXPECT_EQ(bytes->refused, (std::vector<unsigned>{'X'}));

    TProbeEntry* chars = MakeEntry("utf8 = true");
    // Ten characters of two bytes each make the 20 bytes checked below, so the limit here cannot
    // be counting bytes. The eleventh is refused.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(chars->OnUTF8Char(kEAcute));
    EXPECT_FALSE(chars->OnUTF8Char(kEAcute));
    EXPECT_EQ(chars->GetText().length(), 20u);
    EXPECT_EQ(chars->refused, (std::vector<unsigned>{0xE9}));  // reported by code, above 127
}

TEST_F(TextEditTest, CharactersTheFontsLackAreRefusedAndReported) {
    TProbeEntry* entry = MakeEntry("utf8 = true");
    str cjk = "\xE4\xB8\x80";  // U+4E00, not in the built-in font
    EXPECT_FALSE(entry->OnUTF8Char(cjk));
    EXPECT_EQ(entry->GetText(), "");
    EXPECT_EQ(entry->refused, (std::vector<unsigned>{0x4E00}));
}

TEST_F(TextEditTest, NonAsciiIsTakenOnlyInUtf8OrPasswordMode) {
    // The same two-byte character goes to three fresh entries, so the mode is the sole difference
    // between them.
    EXPECT_FALSE(MakeEntry()->OnUTF8Char(kEAcute));
    EXPECT_TRUE(MakeEntry("password = true")->OnUTF8Char(kEAcute));
    EXPECT_TRUE(MakeEntry("utf8 = true")->OnUTF8Char(kEAcute));
}

TEST_F(TextEditTest, EditingStepsOverWholeMultiByteCharacters) {
    TProbeEntry* entry = MakeEntry("utf8 = true");
    // The bytes are a at 0, the accented letter at 1 and 2, b at 3. GetCaret gives a byte offset,
    // so Left goes from 4 to 3 and then to 1, skipping 2, which would split the character.
    entry->SetText(str("a") + kEAcute + "b");  // caret at the end, byte 4
    EXPECT_TRUE(entry->OnKeyDown(TEvent::kLeft, 0));
    EXPECT_EQ(entry->GetCaret(), 3u);
    EXPECT_TRUE(entry->OnKeyDown(TEvent::kLeft, 0));
    EXPECT_EQ(entry->GetCaret(), 1u);
    EXPECT_TRUE(entry->OnKeyDown(TEvent::kRight, 0));
    EXPECT_EQ(entry->GetCaret(), 3u);
    EXPECT_TRUE(entry->OnChar(8));  // backspace removes both bytes
    EXPECT_EQ(entry->GetText(), "ab");
    EXPECT_EQ(entry->GetCaret(), 1u);

    // SetText puts the caret back at the end, so two Left steps bring it from 4 to 1, just before
    // the two-byte character. Delete then leaves the caret where it is.
    entry->SetText(str("a") + kEAcute + "b");
    entry->OnKeyDown(TEvent::kLeft, 0);
    entry->OnKeyDown(TEvent::kLeft, 0);
    EXPECT_TRUE(entry->OnKeyDown(TEvent::kDelete, 0));  // delete removes both bytes
    EXPECT_EQ(entry->GetText(), "ab");
    EXPECT_EQ(entry->GetCaret(), 1u);

    entry->OnKeyDown(TEvent::kLeft, 0);
    EXPECT_TRUE(entry->OnKeyDown(TEvent::kLeft, 0));  // at the start: refused, still taken
    EXPECT_EQ(entry->GetCaret(), 0u);
    EXPECT_FALSE(entry->OnChar(8));                    // backspace at the start: refused
    // The Left at the start was reported as refused even though OnKeyDown returned true, whereas
    // the backspace returned false. The exact list also shows that none of the earlier steps was
    // refused.
    EXPECT_EQ(entry->refused, (std::vector<unsigned>{TEvent::kLeft, 8}));
    EXPECT_EQ(entry->GetText(), "ab");
}

TEST_F(TextEditTest, PasswordModeShowsOneStarPerByteWithTheCaretAfterThem) {
    TProbeEntry* entry = MakeEntry("utf8 = true, password = true");
    // The caret is drawn only with the focus, so the focus and the clock are set before the
    // character is typed. The edit itself then refreshes the shown text with the caret in it.
    manager->SetFocusWindow(entry);
    ShowCaret(true);
    entry->OnUTF8Char(kEAcute);
    EXPECT_EQ(entry->GetText(), kEAcute);
    EXPECT_EQ(Shown(entry), "**<cursor>");
    // Moving the clock does not rebuild the text. The animation step does, and it drops the caret
    // markup while keeping both stars.
    ShowCaret(false);
    entry->OnTaskAnimate();
    EXPECT_EQ(Shown(entry), "**");
}

TEST_F(TextEditTest, TheCaretBlinksOnlyInTheFocusedEditableEntry) {
    TProbeEntry* entry = MakeEntry("label = 'ab'");
    // The clock stays in the visible phase for the whole test, so focus and editability alone
    // decide whether the caret appears.
    ShowCaret(true);
    entry->OnTaskAnimate();
    EXPECT_EQ(Shown(entry), "ab");  // not focused
    manager->SetFocusWindow(entry);
    // Left moves the caret from 2 to 1 and refreshes the shown text at once, with no animation
    // step in between.
    entry->OnKeyDown(TEvent::kLeft, 0);
    EXPECT_EQ(Shown(entry), "a<cursor>b");
    entry->SetEditable(false);
    EXPECT_EQ(Shown(entry), "ab");
}

TEST_F(TextEditTest, TheDialogsTasksDriveTheBlink) {
    TProbeEntry* entry = MakeEntry("label = 'ab'");
    manager->SetFocusWindow(entry);
    std::vector<std::string> shown;
    // No test code calls OnTaskAnimate here: the idle event has to reach the entry's task through
    // the manager and the dialog. The samples at 100 and 300 fall in the hidden phase, 500 and 700
    // in the visible one, and 900 is hidden again.
    for (uint32_t now : {100u, 300u, 500u, 700u, 900u}) {
        gFakeNow = now;
        TEvent idle{TEvent::kIdle, 0, 0, 0, 0};
        manager->HandleEvent(&idle);
        shown.push_back(Shown(entry).c_str());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ab", "ab", "ab<cursor>", "ab<cursor>", "ab"}));
}

TEST_F(TextEditTest, TheDescriptionsLabelIsTheLiteralStartingText) {
    // The string table starts switched on. The label must nevertheless stay "#name", and the table
    // must be on again afterwards, so code that turns it off while reading the label has to
    // restore it.
    script.stringTable = true;
    // The label has five characters and the limit is four: the limit does not cut the starting
    // text.
    TProbeEntry* entry = MakeEntry("label = '#name', length = 4");
    EXPECT_EQ(entry->GetText(), "#name");
    EXPECT_EQ(entry->GetLengthLimit(), 4u);
    EXPECT_TRUE(script.stringTable);
}

TEST_F(TextEditTest, EveryEditPostsAChangeMessageNamedAfterTheEntry) {
    TProbeEntry* entry = MakeEntry("name = 'who', ignore = ' '");
    // Three keys and the backspace below make four messages. The ignored blank counts as an edit
    // although the text does not change.
    Type(entry, "a b");
    EXPECT_EQ(entry->GetText(), "ab");  // the blank is swallowed but still reported
    entry->OnChar(8);
    Dispatch();
    EXPECT_EQ(script.received, (std::vector<std::string>{"7:who", "7:who", "7:who", "7:who"}));
}

TEST_F(TextEditTest, ReturnAndControlCharactersChangeNothing) {
    TProbeEntry* entry = MakeEntry("label = 'ab'");
    EXPECT_FALSE(entry->OnChar(13));
    EXPECT_FALSE(entry->OnChar(1));
    EXPECT_EQ(entry->GetText(), "ab");
    // Messages wait in a queue until dispatched. Without this call the log would be empty even if
    // a change had been posted.
    Dispatch();
    EXPECT_TRUE(script.received.empty());
}

TEST_F(TextEditTest, APasteReplacesTheTextCutToTheLimitWithoutControlOrIgnoredCharacters) {
    TProbeEntry* entry = MakeEntry("label = 'old', length = 5, ignore = '-'");
    // The cut comes before the cleaning. The first five bytes are "a-b", a tab and "c", and
    // dropping the dash and the tab leaves "abc". Cleaning first would have given "abcde".
    entry->clipboard = "a-b\tcdefgh";
    EXPECT_TRUE(entry->OnKeyDown('V', TEvent::kControl));
    EXPECT_EQ(entry->GetText(), "abc");  // "a-b\tc" cleaned
    Dispatch();
    EXPECT_TRUE(script.received.empty());  // a paste posts no change

    // One unacceptable character rejects the whole paste: the "x" is not inserted either, and the
    // old text stays.
    entry->clipboard = str("x") + kEAcute;  // not safe outside UTF-8 mode
    EXPECT_FALSE(entry->OnKeyDown('V', TEvent::kControl));
    EXPECT_EQ(entry->GetText(), "abc");
    // An empty clipboard counts as handled but does not wipe the text, although a paste otherwise
    // replaces it.
    entry->clipboard = "";
    EXPECT_TRUE(entry->OnKeyDown(TEvent::kPaste, 0));
    EXPECT_EQ(entry->GetText(), "abc");
}

TEST_F(TextEditTest, ANonEditableEntryTakesNoInput) {
    TProbeEntry* entry = MakeEntry("label = 'ab'");
    entry->SetEditable(false);
    // A non-empty clipboard is needed here, since pasting an empty one would leave the text alone
    // in an editable entry too.
    entry->clipboard = "zz";
    EXPECT_FALSE(entry->OnChar('c'));
    EXPECT_FALSE(entry->OnKeyDown(TEvent::kLeft, 0));
    EXPECT_FALSE(entry->OnKeyDown(TEvent::kDelete, 0));
    EXPECT_FALSE(entry->OnKeyDown(TEvent::kPaste, 0));
    EXPECT_EQ(entry->GetText(), "ab");
}

TEST_F(TextEditTest, TabMovesTheFocusToTheNextVisibleEntryOfTheDialog) {
    TWindow* panel = new TWindow();
    dialog->AdoptChild(panel, false);
    TProbeEntry* first = MakeEntry();
    // The second entry sits inside a panel, yet it joins the same list as its two siblings in the
    // dialog. The list belongs to the dialog, not to the direct parent.
    TProbeEntry* second = MakeEntry("", panel);
    TProbeEntry* third = MakeEntry();
    ASSERT_TRUE(first->GetTabList());
    EXPECT_EQ(first->GetTabList(), second->GetTabList());
    EXPECT_EQ(first->GetTabList(), third->GetTabList());
    EXPECT_EQ(first->GetTabList()->size(), 3u);

    panel->SetFlags(panel->GetFlags() & ~uint32_t(TWindow::kVisible));  // hides the second
    manager->SetFocusWindow(first);
    // OnChar returns false for Tab even though the focus has moved, so the result says nothing
    // about the move. From the third entry, Tab wraps round to the first.
    EXPECT_FALSE(first->OnChar(9));
    EXPECT_EQ(manager->GetFocus(), third);
    third->OnChar(9);
    EXPECT_EQ(manager->GetFocus(), first);

    // The raw pointer stays usable after the third entry is deleted because the first still shares
    // ownership of the list. Deleting an entry must take it off the list, or Tab could reach a
    // dead window.
    TTextEdit::TTabList* list = first->GetTabList().get();
    dialog->OrphanChild(third);
    delete third;
    EXPECT_EQ(list->size(), 2u);
}

TEST_F(TextEditTest, KeysReachTheFocusedEntryThroughTheWindowManager) {
    TProbeEntry* entry = MakeEntry();
    entry->SetWindowPos(10, 10);
    // The entry covers 10 to 210 across and 10 to 40 down, so a press at 15, 15 lands inside and
    // gives it the focus. The character event relies on that focus, not on its coordinates.
    TEvent press{TEvent::kMouseDown, 0, 15, 15, 0};
    manager->HandleEvent(&press);
    ASSERT_EQ(manager->GetFocus(), entry);
    TEvent key{TEvent::kChar, 'q', 0, 0, 0};
    manager->HandleEvent(&key);
    EXPECT_EQ(entry->GetText(), "q");
}

}  // namespace
