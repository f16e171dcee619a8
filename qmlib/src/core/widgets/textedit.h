// TTextEdit: the single-line text entry. It keeps the entered text itself and shows it through
// its TText base, masked with '*' in password mode and with a blinking caret while it has the
// keyboard focus. Keys pass through two virtual filters (KeyHit, KeyHitUTF8) that a derived
// class overrides to accept or refuse them. Every edit posts a kTextEditChanged message, and the
// entries of one modal window share a tab order.
#pragma once

#include <list>
#include <memory>

#include "foundation/clock.h"
#include "widgets/text.h"

QM_DECLARE_WINDOW_FACTORY(TTextEdit)

class TTextEdit : public TText {
    QM_DECLARE_WINDOW_CLASS(TTextEdit)
public:
    enum eKeyType { kCharacter = 0, kEditKey = 1, kReturn = 2, kTab = 3, kPaste = 4, kRefused = 5 };
    using TTabList = std::list<TTextEdit*>;

    TTextEdit();
    ~TTextEdit() override;

    bool OnNewParent() override;
    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;
    bool OnChar(char c) override;
    bool OnUTF8Char(str text) override;
    bool OnKeyDown(char key, unsigned int modifiers) override;
    void SetText(str text) override;
    str GetText() override;
    virtual bool KeyHit(eKeyType kind, char c);
    virtual bool KeyHitUTF8(eKeyType kind, unsigned int code);

    void SetLengthLimit(unsigned limit) { mLimit = limit; }
    unsigned GetLengthLimit() const { return mLimit; }
    void SetPassword(bool password);
    void SetUTF8(bool utf8) { mUTF8 = utf8; }
    void SetIgnored(str const& characters) { mIgnored = characters; }
    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    unsigned GetCaret() const { return mCaret; }
    std::shared_ptr<TTabList> const& GetTabList() const { return mTabList; }

protected:
    // The text a paste inserts; the system clipboard by default.
    virtual str GetClipboardText();
    // Whether the entry's font, or the fallback font, can draw the character.
    bool FontsHave(unsigned int code);

private:
    friend class TTextSpider;

    void Register();
    void UpdateDisplay();
    void PostChanged();
    void FocusNext();
    unsigned CharacterCount() const;
    str CleanPaste(str const& text) const;

    unsigned mLimit = 10;
    std::shared_ptr<TTabList> mTabList;
    str mEntered;
    unsigned mCaret = 0;
    bool mEditable = true;
    bool mUTF8 = false;
    bool mPassword = false;
    bool mCaretVisible = false;
    str mIgnored;
    TClock mBlink;
};
