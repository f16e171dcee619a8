// The text entry: filters, editing, the caret blink and the shared tab order.
#include "widgets/textedit.h"

#include <algorithm>

#include "text/fontdata.h"
#include "lua/message.h"
#include "windows/modalwindow.h"
#include "text/mvecfont.h"
#include "foundation/platformbase.h"
#include "foundation/safestring.h"
#include "text/textgraphic.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"
#include "windows/windowspider.h"
#include "windows/windowstyle.h"

namespace {

// Holds typed text as bytes with a byte-offset caret, and passes a decorated copy to the base text
// widget for drawing. Typed characters go through OnUTF8Char, which asks KeyHitUTF8 and then
// KeyHit before changing mEntered, refreshes the display and posts the change message. An entry
// must be under a modal window before it joins a tab list, so Register is retried from several
// entry points until that succeeds. The shared list holds raw pointers, which each destructor
// removes.
constexpr int kBlinkPeriodMs = 200;
constexpr uint32_t kBlinkCycleMs = 800;
constexpr uint32_t kCaretHiddenMs = 400;
constexpr unsigned kModifierKeys = 2 | 4 | 8;
constexpr char const* kFallbackFont = "fonts/default.mvec";

// Bytes of the UTF-8 character that begins with this byte.
unsigned CharLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The character at byte i, never reaching past the end.
unsigned LengthAt(str const& text, unsigned i) {
    // The lead byte may announce more bytes than remain, so a truncated sequence at the end counts
    // as only what is there.
    unsigned left = unsigned(text.length()) - i;
    unsigned n = CharLength(static_cast<unsigned char>(text[i]));
    return n < left ? n : left;
}

// The character that ends at the caret, counted from the start of the text.
unsigned LengthBefore(str const& text, unsigned caret) {
    unsigned sum = 0, last = 0;
    // UTF-8 is walked forward because the lead byte gives the length. For "aé" with the caret at
    // 3, the steps are 1 and 2 bytes, so the result is 2.
    while (sum < caret) {
        last = sum < text.length() ? LengthAt(text, sum) : caret - sum;
        sum += last;
    }
    return last < caret ? last : caret;
}

unsigned DecodeFirst(str const& text) {
    if (text.empty()) return 0;
    unsigned char lead = static_cast<unsigned char>(text[0]);
    unsigned n = LengthAt(text, 0);
    if (n == 1) return lead;
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // For "é" (C3 A9) this gives 3, and the loop makes 3 * 64 + 41 = 233.
    unsigned code = lead & (0x7F >> n);
    for (unsigned i = 1; i < n; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return code;
}

str Remove(str const& text, str const& piece) {
    // An empty piece would never shorten the text, so the loop below could not end.
    if (piece.empty()) return text;
    str out = text;
    // The search restarts from the beginning after each cut, so a piece formed by joining the two
    // sides is removed too.
    for (size_t at = out.find(piece); at != str::npos; at = out.find(piece)) {
        out = out.substr(0, at) + out.substr(at + piece.length());
    }
    return out;
}

}  // namespace

// Finds the tab order of a modal window: the first other entry that already has one.
class TTextSpider : public TWindowSpider {
public:
    explicit TTextSpider(TTextEdit* entry) : mEntry(entry) {}

    // Anything that is not another entry is only searched through its children. Returning false
    // ends the search once a list is found; an entry that has not registered yet has no list and
    // is passed over.
    bool Process(TWindow* window) override {
        TTextEdit* other = window->GetCast<TTextEdit>();
        if (!other || other == mEntry) {
            window->ForEachChild(this, false);
            return !mFound;
        }
        auto const& list = other->mTabList;
        if (!list) return true;
        for (TTextEdit* member : *list) {
            if (member == mEntry) return true;
        }
        mFound = list;
        return false;
    }

    std::shared_ptr<TTextEdit::TTabList> mFound;

private:
    TTextEdit* mEntry;
};

QM_IMPLEMENT_WINDOW_CLASS(TTextEdit, TText)

TTextEdit::TTextEdit() : TText(false) {
    AddFlagBits(kTakesFocus);
    mBlink.Reset();
    mBlink.Start();
}

TTextEdit::~TTextEdit() {
    // The other entries keep the list alive, so this pointer has to leave it before the object
    // goes away.
    if (mTabList) mTabList->remove(this);
    mTabList.reset();
    StopWindowAnimation();
}

// --- registration ---

void TTextEdit::Register() {
    // A set list marks the entry as registered, so repeated calls neither add it twice nor start
    // the animation again. Without a modal ancestor nothing changes and a later call tries again.
    if (mTabList) return;
    TModalWindow* modal = FindParentModal();
    if (!modal) return;
    StartWindowAnimation(kBlinkPeriodMs, true, true, false);
    TTextSpider spider(this);
    modal->ForEachChild(&spider, false);
    // The first entry to register makes the list; later ones share it and are appended, so tab
    // order is registration order.
    mTabList = spider.mFound ? spider.mFound : std::make_shared<TTabList>();
    mTabList->push_back(this);
}

bool TTextEdit::OnNewParent() {
    Register();
    return true;
}

void TTextEdit::Init(TWindowStyle& style) {
    Register();
    bool password = style.GetBool("password", false);
    // The number passes through int, so a negative length turns into a very large limit instead of
    // zero.
    unsigned limit = unsigned(int(style.GetNumber("length", 10)));
    str ignored = style.GetString("ignore", "");
    mUTF8 = style.GetBool("utf8", false);
    TWindowManager* manager = TWindowManager::GetInstance();
    // The string table is switched off while the base class reads the style, and the returned
    // setting is put back afterwards.
    bool lookUp = manager ? manager->EnableStringTable(false) : false;
    if (password) SetPassword(true);
    TText::Init(style);
    if (manager) manager->EnableStringTable(lookUp);
    mLimit = limit;
    mIgnored = ignored;
}

void TTextEdit::Draw() {
    Register();
    TText::Draw();
}

bool TTextEdit::OnTaskAnimate() {
    UpdateDisplay();
    return true;
}

// --- text and display ---

void TTextEdit::SetText(str text) {
    // Text set from code bypasses the filters and the length limit and posts no change message.
    // The caret goes to the end.
    mEntered = text;
    mCaret = unsigned(text.length());
    UpdateDisplay();
}

str TTextEdit::GetText() { return mEntered; }

void TTextEdit::SetPassword(bool password) {
    mPassword = password;
    UpdateDisplay();
}

void TTextEdit::SetEditable(bool editable) {
    mEditable = editable;
    UpdateDisplay();
}

void TTextEdit::UpdateDisplay() {
    // What was typed shows as typed: a '<' in it starts no markup.
    str display = mPassword ? str(std::string(mEntered.length(), '*').c_str()) : mEntered;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager || manager->GetFocus() != this) {
        // The base version is named explicitly, because the virtual SetText would overwrite
        // mEntered and call back into this method.
        TText::SetText(LiteralText(display));
        return;
    }
    // The remainder runs from 0 to 799: the caret is hidden up to 400 and shown from 401. A redraw
    // is requested only when that state flips.
    bool visible = mBlink.GetTime() % kBlinkCycleMs > kCaretHiddenMs;
    if (visible != mCaretVisible) {
        mCaretVisible = visible;
        manager->InvalidateScreen();
    }
    if (!visible) {
        TText::SetText(LiteralText(display));
        return;
    }
    str caret = mEditable ? str("<cursor>") : str();
    // Each half is made literal separately, so the cursor tag between them is the only part left
    // as markup.
    TText::SetText(LiteralText(display.substr(0, mCaret)) + caret + LiteralText(display.substr(mCaret)));
}

void TTextEdit::PostChanged() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TMessage* message = NewWindowMessage(TMessage::kTextEditChanged, GetName());
    if (manager) {
        manager->PostWindowMessage(message);
    } else {
        // With no manager to hand the message to, it is released here.
        DeleteWindowMessage(message);
    }
}

// --- filters ---

unsigned TTextEdit::CharacterCount() const {
    unsigned count = 0;
    for (unsigned i = 0; i < mEntered.length(); i += LengthAt(mEntered, i)) ++count;
    return count;
}

bool TTextEdit::FontsHave(unsigned int code) {
    TFontData* fonts = TFontData::GetShared();
    str face = GetTextGraphic() ? GetTextGraphic()->GetFont() : str();
    return fonts->GetMvec(face)->HasGlyph(code) || fonts->GetMvec(kFallbackFont)->HasGlyph(code);
}

bool TTextEdit::KeyHit(eKeyType kind, char c) {
    switch (kind) {
        case kEditKey:
        case kPaste:
            return true;
        case kCharacter:
            // In UTF-8 mode the limit was already checked in characters by KeyHitUTF8. Otherwise
            // bytes count: with a limit of 10, a character is accepted at length 8 and refused at
            // length 9.
            if (mUTF8 || mEntered.length() + 1 < mLimit) return true;
            // A refusal is sent through the same virtual filter, so a derived class can react to
            // it; the base answers false.
            KeyHit(kRefused, c);
            return false;
        default:
            return false;
    }
}

bool TTextEdit::KeyHitUTF8(eKeyType kind, unsigned int code) {
    // Only typed characters are checked against the character limit and the fonts; editing keys,
    // Return, Tab and paste go straight to KeyHit.
    if (kind == kCharacter && ((mUTF8 && CharacterCount() >= mLimit) || !FontsHave(code))) {
        if (code > 127) {
            KeyHitUTF8(kRefused, code);
        } else {
            KeyHit(kRefused, char(code));
        }
        return false;
    }
    // KeyHit takes a single char, so a code above 127 is represented by a space.
    return KeyHit(kind, code < 128 ? char(code) : ' ');
}

// --- characters ---

bool TTextEdit::OnChar(char c) { return OnUTF8Char(str(std::string(1, c).c_str())); }

bool TTextEdit::OnUTF8Char(str text) {
    Register();
    if (!mEditable || text.empty()) return false;
    unsigned char lead = static_cast<unsigned char>(text[0]);
    unsigned code = DecodeFirst(text);
    switch (lead) {
        case 9:
            // The base filter answers false for Tab, which moves the focus. A derived class that
            // accepts it keeps the focus here and reports a change instead.
            if (KeyHitUTF8(kTab, code)) {
                PostChanged();
                return true;
            }
            FocusNext();
            return false;
        case 13:
            if (!KeyHitUTF8(kReturn, code)) return false;
            PostChanged();
            return true;
        case 8:
            if (mCaret > 0) {
                if (!KeyHit(kEditKey, 8)) return false;
                unsigned n = LengthBefore(mEntered, mCaret);
                mEntered = mEntered.substr(0, mCaret - n) + mEntered.substr(mCaret);
                mCaret -= n;
                UpdateDisplay();
            } else if (!KeyHitUTF8(kRefused, code)) {
                return false;
            }
            PostChanged();
            return true;
        default:
            break;
    }
    if (lead < 32) return false;
    if (lead >= 128 && !mUTF8 && !mPassword) return false;
    // An ignored character is swallowed: it is reported as handled and a change is posted, but the
    // text stays the same.
    if (mIgnored.find(text) != str::npos) {
        PostChanged();
        return true;
    }
    if (!KeyHitUTF8(kCharacter, code)) return false;
    mEntered = mEntered.substr(0, mCaret) + text + mEntered.substr(mCaret);
    // The caret moves past one character only, so each call is expected to carry a single
    // character.
    mCaret += LengthAt(mEntered, mCaret);
    UpdateDisplay();
    PostChanged();
    return true;
}

// --- keys ---

bool TTextEdit::OnKeyDown(char key, unsigned int modifiers) {
    Register();
    if (!mEditable) return false;
    bool modifierHeld = (modifiers & kModifierKeys) != 0;
    unsigned length = unsigned(mEntered.length());
    if (key == TEvent::kLeft || key == TEvent::kRight) {
        bool left = key == TEvent::kLeft;
        // An arrow key at the end of its range is still consumed, after the filter has been told
        // of the refusal.
        if (left ? mCaret == 0 : mCaret >= length) {
            KeyHit(kRefused, key);
            return true;
        }
        if (!KeyHit(kEditKey, key)) return !modifierHeld;
        mCaret = left ? mCaret - LengthBefore(mEntered, mCaret) : mCaret + LengthAt(mEntered, mCaret);
        UpdateDisplay();
        return true;
    }
    if (key == TEvent::kDelete) {
        if (mCaret >= length) {
            KeyHit(kRefused, key);
            return true;
        }
        mEntered = mEntered.substr(0, mCaret) + mEntered.substr(mCaret + LengthAt(mEntered, mCaret));
        UpdateDisplay();
        return true;
    }
    if (static_cast<unsigned char>(key) > 'Z') return false;
    bool paste = (key == 'V' && (modifiers & TEvent::kControl)) || key == TEvent::kPaste;
    // Plain keys are claimed here because their text arrives through OnChar or OnUTF8Char, while
    // combinations with a modifier are left unhandled.
    if (!paste) return !modifierHeld;
    if (!KeyHitUTF8(kPaste, 0)) return !modifierHeld;
    str clip = GetClipboardText();
    if (clip.empty() || (!mUTF8 && !SafeString(clip))) return !modifierHeld;
    str cleaned = CleanPaste(clip);
    // A paste replaces the whole text. The entry is emptied first, so the filter sees one space
    // typed into an empty entry, and its answer is not used. If cleaning leaves nothing, the entry
    // stays empty.
    SetText(str());
    if (!cleaned.empty()) {
        KeyHitUTF8(kCharacter, 32);
        SetText(cleaned);
    }
    return true;
}

str TTextEdit::GetClipboardText() {
    TPlatformBase* platform = TPlatformBase::GetInstance();
    return platform ? platform->StringFromClipboard() : str();
}

// The pasted text cut to the limit, without ignored characters or control bytes.
str TTextEdit::CleanPaste(str const& text) const {
    unsigned end = 0;
    // The cut comes before the removal, so the result can be shorter than the limit: "a-b-c" with
    // limit 4 and "-" ignored becomes "a-b-" and then "ab".
    for (unsigned count = 0; end < text.length() && count < mLimit; ++count) end += LengthAt(text, end);
    str cut = text.substr(0, end);
    for (unsigned i = 0; i < mIgnored.length(); i += LengthAt(mIgnored, i)) {
        cut = Remove(cut, mIgnored.substr(i, LengthAt(mIgnored, i)));
    }
    std::string out;
    for (size_t i = 0; i < cut.length(); ++i) {
        if (static_cast<unsigned char>(cut[i]) >= 32) out += cut[i];
    }
    return str(out.c_str());
}

// --- tab order ---

namespace {

// Visible, and so is every ancestor up to a visible modal root.
bool CanTakeTabFocus(TWindow* window) {
    for (TWindow* w = window; w; w = w->GetParent()) {
        if (!w->IsVisible()) return false;
        if (w->GetFlags() & TWindow::kModal) return true;
    }
    return false;
}

void GiveFocus(TWindow* window) {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) return;
    // The previous holder has to be read before the focus changes, since OnSetFocus receives it.
    TWindow* previous = manager->GetFocus();
    manager->SetFocusWindow(window);
    window->OnSetFocus(previous);
}

}  // namespace

void TTextEdit::FocusNext() {
    if (!mTabList) return;
    TTabList& list = *mTabList;
    auto self = std::find(list.begin(), list.end(), this);
    auto it = self;
    // Each other entry is tried once, wrapping at the end. From C in A, B, C the order is A, then
    // B; if neither can take the focus, this entry gets it again.
    for (size_t tries = 0; tries + 1 < list.size(); ++tries) {
        if (it != list.end()) ++it;
        if (it == list.end()) it = list.begin();
        if (CanTakeTabFocus(*it)) {
            GiveFocus(*it);
            return;
        }
    }
    GiveFocus(this);
}
