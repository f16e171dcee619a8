// The text widget: creation from a description, drawing, scrolling and links.
#include "widgets/text.h"

#include <cstring>

#include "widgets/button.h"
#include "foundation/debug.h"
#include "lua/luaobject.h"
#include "windows/modalwindow.h"
#include "foundation/platformbase.h"
#include "graphics/renderer.h"
#include "files/stringtable.h"
#include "text/textgraphic.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"

namespace {

void InvalidateScreen() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
}

// EnableStringTable returns the former setting, so the state is read by switching look-up on and
// then putting the former setting back. Without a window manager look-up counts as off.
bool StringTableEnabled() {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) return false;
    bool previous = manager->EnableStringTable(true);
    manager->EnableStringTable(previous);
    return previous;
}

// Only digits and points are accepted, in any arrangement: "1.5" and "1.2.3" pass, "-5" does not.
bool IsNumeral(str const& s) {
    for (size_t i = 0; i < s.length(); ++i) {
        if (!std::strchr("0123456789.", s[i])) return false;
    }
    return true;
}

struct TFontRecord {
    str face = "__DEFAULT";
    unsigned size = 16;
    TColor colour{0, 1, 0, 1};
};

// Reads the "font" table by position: face, size, colour. An entry that is missing keeps its
// default from TFontRecord. The table object belongs to this function and is deleted here.
TFontRecord ReadFont(TWindowStyle& style) {
    TFontRecord font;
    if (TLuaTable* table = style.GetTable("font")) {
        font.face = table->GetString(1.0, font.face);
        font.size = unsigned(int(table->GetNumber(2.0, double(font.size))));
        font.colour = table->GetColor(3.0, font.colour);
        delete table;
    }
    // A size given as 0 becomes 12, while a size left out is 16.
    if (font.size == 0) font.size = 12;
    return font;
}

}  // namespace

QM_IMPLEMENT_WINDOW_CLASS(TText, TWindow)

TText::TText(bool cached) {
    if (cached) AddFlagBits(kCachedLayer);
}

TText::~TText() {
    if (mText) TTextGraphic::Destroy(mText);
}

bool TText::Create(str text, unsigned width, unsigned height, unsigned flags, char const* font, unsigned size,
                   TColor const& colour) {
    // Tested before the old text graphic is destroyed, so a call with an empty size leaves the
    // present text in place.
    if (width == 0 || height == 0) return false;
    if (mText) TTextGraphic::Destroy(mText);
    mText = TTextGraphic::Create(text, width, height, flags, font, size, colour);
    SetWindowSize(width, height);
    SetText(text);
    return true;
}

void TText::SetText(str text) {
    if (!mText) return;
    str current = mText->GetText();
    // Setting the same text again costs neither a new layout nor a redraw.
    if (text == current) return;
    if (!current.empty()) InvalidateScreen();
    mText->SetText(text);
}

str TText::GetText() { return mText ? mText->GetText() : str(); }

void TText::GetTextBounds(TRect* bounds) const {
    if (mText) mText->GetTextBounds(bounds, 1.0f);
}

int TText::GetLineCount() const { return mText ? mText->GetLineCount() : 0; }

void TText::SetScroll(float fraction, float) {
    if (!mText) return;
    // The fraction applies to the largest scroll plus the bias: with 300, a bias of 0 and a
    // fraction of 0.5 the text scrolls to 150. The second parameter has no effect.
    mText->SetScroll((float(mText->GetMaxScroll(mScale, mExtraPadding)) + mScrollBias) * fraction);
    InvalidateScreen();
}

void TText::Draw() {
    if (!mText) return;
    TRenderer* renderer = TRenderer::GetInstance();
    bool began = renderer->Begin2d();
    TRect client;
    GetClientRect(&client);
    mText->Draw(TVec2(float(client.left), float(client.top)), unsigned(client.bottom - client.top), mScale,
                mExtraPadding, mAlpha);
    if (began) renderer->End2d();
}

// --- links ---

bool TText::OnMouseDown(TPoint const& point) {
    if (!mText) return false;
    // An empty id means that no link lies under the point; the press is then not taken, and
    // OnMouseUp ignores the release as well.
    mPressedLink = mText->Pick(point, mExtraPadding);
    return !mPressedLink.empty();
}

bool TText::OnMouseUp(TPoint const& point) {
    if (mPressedLink.empty()) return false;
    // A link runs only if the button is released over the link it was pressed on, so dragging off
    // it cancels the click. RunLinkCommand gets the id by reference, which is why it is cleared
    // afterwards.
    if (mText && mText->Pick(point, mExtraPadding) == mPressedLink) RunLinkCommand(mPressedLink);
    mPressedLink = str();
    return true;
}

// A link's id is the name of a button in the enclosing modal window, whose command runs directly,
// without Press. Having no modal window is reported in the same way as an unknown name.
void TText::RunLinkCommand(str const& id) {
    TModalWindow* modal = FindParentModal();
    TWindow* window = modal ? modal->GetChildWindow(id, -1) : nullptr;
    if (!window) {
        WriteDbg("ERROR: Command window %s not found", id.c_str());
    } else if (TButton* button = window->GetCast<TButton>()) {
        button->DoCommand();
    } else {
        WriteDbg("ERROR: Command window %s not a derived class of TButton", id.c_str());
    }
}

bool TText::OnMouseMove(TPoint const& point) {
    // Nothing is redrawn and the move is not taken unless Rollover reports true.
    if (!mText || !mText->Rollover(&point, mExtraPadding)) return false;
    InvalidateScreen();
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->AddMouseListener(this);
    return true;
}

bool TText::OnMouseLeave() {
    if (mText) {
        // A null point stands for a pointer that is over no link.
        mText->Rollover(nullptr, 0);
        InvalidateScreen();
    }
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->RemoveMouseListener(this);
    return true;
}

// --- description ---

// A label from a description as shown: "#word" literally, numerals as they are, anything else
// through the string table while look-up is on.
str TText::ResolveLabel(str const& label) {
    // With look-up off the label is returned unchanged, a leading "#" included.
    if (label.empty() || !StringTableEnabled()) return label;
    // Only the first character is removed: "#Play" shows "Play" and "##1" shows "#1".
    if (label[0] == '#') return label.substr(1);
    if (IsNumeral(label)) return label;
    TPlatformBase* platform = TPlatformBase::GetInstance();
    TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
    return strings ? strings->GetString(label, str(), str(), str(), str(), str()) : label;
}

void TText::Init(TWindowStyle& style) {
    TFontRecord font = ReadFont(style);
    str name = style.GetString("name", "");
    str label = ResolveLabel(style.GetString("label", ""));
    int defaultFlags = int(style.GetNumber("defflags", 0));
    // "defflags" supplies the flags only where "flags" is absent; the two are not combined.
    unsigned flags = unsigned(int(style.GetNumber("flags", double(defaultFlags))));
    int padding = int(style.GetNumber("padding", 0));
    float rotation = float(style.GetNumber("rotation", 0));
    int originX = int(style.GetNumber("rotationOriginX", 0));
    int originY = int(style.GetNumber("rotationOriginY", 0));
    int align = int(style.GetNumber("rotationAlign", 0));

    // The window's size is known only after the base class has read the description, so the text
    // graphic has to be created after this call.
    TWindow::Init(style);
    unsigned width = GetWindowWidth(), height = GetWindowHeight();
    // The window then stays without a text graphic, a state the other methods allow for by testing
    // mText.
    if (width == 0 || height == 0) {
        WriteDbg("ERROR: Attempting to create text window of size(%d,%d): named '%s', label '%s'", int(width),
                 int(height), name.c_str(), label.c_str());
        return;
    }
    mExtraPadding = padding;
    Create(label, width, height, flags, font.face.c_str(), font.size, font.colour);
    if (rotation != 0.0f) {
        int w = int(width), h = int(height);
        // Bits 1 and 2 of the alignment apply to the x origin, bits 4 and 8 to the y origin; 5
        // sets the first option on both axes. FixSize gets the copies w and h, so the size passed
        // to Create is not affected.
        FixSize(&originX, &w, &TWindow::GetWindowWidth, (align & 1) != 0, (align & 2) != 0, false);
        FixSize(&originY, &h, &TWindow::GetWindowHeight, (align & 4) != 0, (align & 8) != 0, false);
        mText->SetRotation(rotation, unsigned(originX), unsigned(originY));
    }
}
