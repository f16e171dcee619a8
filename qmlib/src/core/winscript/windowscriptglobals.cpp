// TWindowScript: the globals exported to dialog code, and the searches they share.
#include <algorithm>

#include "widgets/button.h"
#include "graphics/framerenderer.h"
#include "windows/layeredwindow.h"
#include "lua/luabind.h"
#include "lua/message.h"
#include "windows/modalwindow.h"
#include "foundation/debug.h"
#include "foundation/platformbase.h"
#include "windows/screen.h"
#include "files/stringtable.h"
#include "widgets/widgetaccess.h"
#include "windows/windowmanager.h"
#include "winscript/windowscript.h"
#include "windows/windowstyle.h"

namespace {

// Gives dialog code its C++ functions: RegisterGlobals binds the Lua names, and the functions
// behind them act on the live window tree. Windows are found by name in one of three scopes: the
// top modal window for labels, bitmaps, positions and commands, the modal window and its ancestors
// for visibility and toggle states, and the current parent for focus and destruction. The current
// parent is the back of mParents, which window creation fills, so functions that work on it depend
// on when the description calls them. Functions that destroy windows must first take them out of
// that stack.
TWindowManager* Manager() { return TWindowManager::GetInstance(); }

// Null when there is no manager or no modal window, so callers have to test the result.
TModalWindow* TopModal() {
    TWindowManager* manager = Manager();
    return manager ? manager->GetTopModalWindow() : nullptr;
}

str GetConfig(str key, str defaultValue) { return TPlatformBase::GetConfig(key, defaultValue); }
bool IsEnabled(str key) { return TPlatformBase::IsEnabled(key); }
unsigned int GetTimer() { return TPlatformBase::Timer(); }
// A failure the script reports, as a line of the log.
void LogFailure(str text) { WriteDbg("%s", text.c_str()); }

bool StringToClipboard(str text) {
    TPlatformBase* platform = TPlatformBase::GetInstance();
    return platform && platform->StringToClipboard(text);
}

// A rectangle entry clamped to 0 ... 4294967295 and truncated.
uint32_t RectEntry(TLuaTable* table, int index) {
    double value = table ? table->GetNumber(double(index), 0.0) : 0.0;
    // The negated test also catches not-a-number, which would pass a plain check for values below
    // zero. So -3 gives 0 and 12.9 gives 12.
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return uint32_t(value);
}

float ColourEntry(TLuaTable* table, int index) {
    // A missing table gives 0 for each entry. Unlike rectangle entries, these values are not
    // clamped.
    return table ? float(table->GetNumber(double(index), 0.0)) : 0.0f;
}

// Judges by the first byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. A
// continuation byte, 0x80 to 0xBF, counts as 1.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

void TWindowScript::RegisterGlobals() {
    // The Lua name and the member name can differ: RealSetFocus reaches SetFocus, GenericCreate
    // reaches CreateCustomWindow and _GetString reaches LookupString. Dialog code depends on the
    // quoted names, so renaming a member must leave them alone.
    lua_State* L = GetState();
    using LPCD::RegisterFunction;
    using LPCD::RegisterMember;
    RegisterMember(L, "PostCreate", this, &TWindowScript::PostChildCreate);
    RegisterMember(L, "GetLabel", this, &TWindowScript::GetLabel);
    RegisterMember(L, "_RegisterHotkey", this, &TWindowScript::RegisterHotkey);
    RegisterMember(L, "SetLabel", this, &TWindowScript::SetLabel);
    RegisterMember(L, "TagHotKey", this, &TWindowScript::TagHotKeyGlobal);
    RegisterMember(L, "_SetBitmap", this, &TWindowScript::SetBitmap);
    RegisterMember(L, "SetPosition", this, &TWindowScript::SetPosition);
    RegisterMember(L, "SetCommand", this, &TWindowScript::SetCommand);
    RegisterMember(L, "StripKeyFromLabel", this, &TWindowScript::StripKeyFromLabelGlobal);
    RegisterMember(L, "SetWindowName", this, &TWindowScript::SetWindowName);
    RegisterMember(L, "FillRect", this, &TWindowScript::FillRect);
    RegisterFunction(L, "GetTimer", &GetTimer);
    RegisterFunction(L, "GetConfig", &GetConfig);
    RegisterFunction(L, "IsEnabled", &IsEnabled);
    RegisterMember(L, "DoSelectLayer", this, &TWindowScript::SelectLayer);
    RegisterMember(L, "EnableWindow", this, &TWindowScript::EnableWindow);
    RegisterMember(L, "GetButtonToggleState", this, &TWindowScript::GetButtonToggleState);
    RegisterMember(L, "SetButtonToggleState", this, &TWindowScript::SetButtonToggleState);
    RegisterMember(L, "PopWindow", this, &TWindowScript::PopWindowGlobal);
    RegisterMember(L, "RealSetFocus", this, &TWindowScript::SetFocus);
    RegisterFunction(L, "StringToClipboard", &StringToClipboard);
    RegisterMember(L, "UpdateWindow", this, &TWindowScript::UpdateWindow);
    RegisterMember(L, "PushModal", this, &TWindowScript::PushModal);
    RegisterMember(L, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
    RegisterMember(L, "GetWindowDepth", this, &TWindowScript::GetWindowDepth);
    RegisterMember(L, "CountModalChildren", this, &TWindowScript::CountModalChildren);
    RegisterFunction(L, "LogFailure", &LogFailure);
    RegisterMember(L, "DoPopModal", this, &TWindowScript::DoPopModal);
    RegisterMember(L, "HandleGetMessage", this, &TWindowScript::HandleGetMessage);
    RegisterMember(L, "GenericCreate", this, &TWindowScript::CreateCustomWindow);
    RegisterFunction(L, "CreateNamedMessage", &CreateNamedMessage);
    RegisterMember(L, "CreateCloseMessage", this, &TWindowScript::CreateCloseMessage);
    RegisterMember(L, "PostMessage", this, &TWindowScript::PostWindowMessage);
    RegisterMember(L, "PostMessageToParent", this, &TWindowScript::PostWindowMessageToParent);
    RegisterMember(L, "_GetString", this, &TWindowScript::LookupString);
    RegisterMember(L, "StartMovie", this, &TWindowScript::StartMovie);
    RegisterMember(L, "IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
    RegisterMember(L, "StopMovie", this, &TWindowScript::StopMovie);
    RegisterMember(L, "ImageLoaded", this, &TWindowScript::ImageLoaded);
    RegisterMember(L, "DestroyWindow", this, &TWindowScript::DestroyWindow);
    RegisterMember(L, "DoFitToChildren", this, &TWindowScript::FitToChildren);
}

// --- searches ---

TWindow* TWindowScript::FindInTopModal(str const& name) const {
    TModalWindow* top = TopModal();
    return top ? top->GetChildWindow(name, -1) : nullptr;
}

// The nearest match wins: a name in the top modal window hides the same name further out.
TWindow* TWindowScript::FindInModalChain(str const& name) const {
    for (TWindow* w = TopModal(); w; w = w->GetParent()) {
        if (TWindow* found = w->GetChildWindow(name, -1)) return found;
    }
    return nullptr;
}

TWindow* TWindowScript::FindInParent(str const& name) const {
    TWindow* parent = GetCurrentParent();
    return parent ? parent->GetChildWindow(name, -1) : nullptr;
}

// --- the globals ---

void TWindowScript::PostChildCreate(TLuaTable* table, str) {
    // Works on the current parent, so it has to be called while the window is still on the parent
    // stack, before its PopWindow. The type name passed along is ignored.
    TWindow* parent = GetCurrentParent();
    if (!parent) return;
    TWindowStyle style(table);
    parent->PostChildrenInit(style);
}

// Failures come back as text: for a name "ok" that matches nothing the result is
// "ok_is_not_found". Only a missing modal window gives an empty string.
str TWindowScript::GetLabel(str name) {
    if (!TopModal()) return str();
    TWindow* window = FindInTopModal(name);
    if (!window) return name + "_is_not_found";
    TWidgetAccess* widgets = TWidgetAccess::Get();
    if (widgets->IsText(window)) return widgets->GetText(window);
    if (TButton* button = GetCast<TButton>(window)) return button->GetLabel();
    return name + "_is_not_a_TText_window_or_TButton";
}

void TWindowScript::RegisterHotkey(str key, str button) {
    TModalWindow* top = TopModal();
    // An empty key is skipped, so a button without a hotkey can be passed in as well. The button
    // is handed on by name and not looked up here.
    if (!key.empty() && top) top->AddHotkey(key, button);
}

void TWindowScript::SetLabel(str name, str text) {
    TWindow* window = FindInTopModal(name);
    if (!window) return;
    TWidgetAccess* widgets = TWidgetAccess::Get();
    if (widgets->IsText(window)) {
        widgets->SetText(window, text);
    } else if (TButton* button = GetCast<TButton>(window)) {
        button->SetLabel(text);
    }
}

str TWindowScript::TagHotKey(str key, str label, str) {
    if (key.empty()) return label;
    // Only the key's last byte counts, which skips the "@" that StripKeyFromLabel puts in front.
    // With the key "@s" and the label "Save" the match is at 0 and the result is "<u>S</u>ave".
    unsigned char last = static_cast<unsigned char>(key[key.length() - 1]);
    size_t at = str::npos;
    for (size_t i = 0; i < label.length(); i++) {
        // The first match wins and case is ignored. The casts matter because tolower is undefined
        // for negative char values.
        if (std::tolower(static_cast<unsigned char>(label[i])) == std::tolower(last)) {
            at = i;
            break;
        }
    }
    if (at == str::npos) return label;
    size_t count = std::min(Utf8Length(last), label.length() - at);
    return label.substr(0, at) + "<u>" + label.substr(at, count) + "</u>" + label.substr(at + 1);
}

str TWindowScript::TagHotKeyGlobal(str key, str label, str unused) { return TagHotKey(key, label, unused); }

str TWindowScript::StripKeyFromLabel(str label, str* key) {
    *key = str();
    // Only the first "&" counts. "Save &As" has it at 5 and gives "Save As" with the key "@A"; "A
    // && B" gives "A & B" with the key "@&".
    size_t at = label.find(str("&"));
    if (at == str::npos) return label;
    // An "&" at the very end is removed but yields no key. Neither does a byte from 0xC0 up, since
    // it starts a multi-byte character and one byte of it would be no valid key.
    if (at + 1 < label.length() && static_cast<unsigned char>(label[at + 1]) < 0xC0) {
        *key = str("@") + label.substr(at + 1, 1);
    }
    return label.substr(0, at) + label.substr(at + 1);
}

int TWindowScript::StripKeyFromLabelGlobal(lua_State* L) {
    // Reads the last argument, whatever precedes it. The results are the stripped label and then
    // the key, which is empty when there is none.
    str label = LPCD::Type<str>::Get(L, lua_gettop(L));
    str key;
    str stripped = StripKeyFromLabel(label, &key);
    LPCD::Push(L, stripped);
    LPCD::Push(L, key);
    return 2;
}

void TWindowScript::SetBitmap(str name, str image, float scale) {
    TWindow* window = FindInTopModal(name);
    TWidgetAccess* widgets = TWidgetAccess::Get();
    // The texture is only asked for once the window is known to be an image.
    if (window && widgets->IsImage(window)) widgets->SetImageTexture(window, TWindowMedia::Get()->GetTexture(image), scale);
}

void TWindowScript::SetPosition(str name, int x, int y) {
    TWindow* window = FindInTopModal(name);
    if (!window) return;
    // FixSize gets pointers and may change what it is given. The size goes in as local copies, so
    // only the position can change here.
    int width = int(window->GetWindowWidth());
    int height = int(window->GetWindowHeight());
    window->FixSize(&x, &width, &TWindow::GetWindowWidth, false, false, false);
    window->FixSize(&y, &height, &TWindow::GetWindowHeight, false, false, false);
    window->SetWindowPos(x, y);
}

int TWindowScript::SetCommand(lua_State* L) {
    int last = lua_gettop(L);
    if (last < 1) return 0;
    str name = LPCD::Type<str>::Get(L, 1);
    // The function is the last argument, so values between it and the name are ignored. A copy is
    // pushed because the handle takes its value off the stack.
    lua_pushvalue(L, last);
    TLuaFunction* function = new TLuaFunction(L);
    TButton* button = GetCast<TButton>(FindInTopModal(name));
    if (button) {
        // The action takes the function over; without a button it has to be deleted here.
        button->SetCommand(new TButton::LuaAction(function));
    } else {
        delete function;
    }
    return 0;
}

void TWindowScript::SetWindowName(str name) {
    if (TWindow* parent = GetCurrentParent()) parent->SetName(name);
}

void TWindowScript::FillRect(TLuaTable* rect, TLuaTable* colour) {
    TRect area(int32_t(RectEntry(rect, 1)), int32_t(RectEntry(rect, 2)), int32_t(RectEntry(rect, 3)),
               int32_t(RectEntry(rect, 4)));
    TColor fill(ColourEntry(colour, 1), ColourEntry(colour, 2), ColourEntry(colour, 3), ColourEntry(colour, 4));
    TWindowManager* manager = Manager();
    // With a screen present the area is cut down to it before it becomes the clipping rectangle;
    // otherwise it is used as given.
    if (manager && manager->GetScreen()) {
        TRect clipped;
        clipped.Intersect(area, manager->GetScreen()->GetRect());
        area = clipped;
    }
    TFrameRenderer* renderer = TFrameRenderer::Get();
    // The push and pop must stay paired around the fill, so that later drawing finds the clipping
    // it had before.
    renderer->PushClippingRectangle(TURect(area));
    renderer->FillRect(TURect(area), fill);
    renderer->PopClippingRectangle();
}

void TWindowScript::SelectLayer(int layer) {
    // Has an effect only while the current parent is a layered window.
    if (TLayeredWindow* layered = GetCast<TLayeredWindow>(GetCurrentParent())) layered->SetCurrentLayer(layer);
}

bool TWindowScript::EnableWindow(str name, bool on) {
    TWindow* window = FindInModalChain(name);
    if (!window) return false;
    if (on) {
        window->SetFlags(window->GetFlags() | TWindow::kVisible);
    } else {
        window->SetFlags(window->GetFlags() & ~uint32_t(TWindow::kVisible));
        // The pointer may be over the button at the moment it is hidden, so the button is told
        // that it has left.
        if (TButton* button = GetCast<TButton>(window)) button->OnMouseLeave();
    }
    // The manager needs no test here: a window can only have been found through a top modal
    // window, which comes from the manager.
    Manager()->InvalidateScreen();
    return true;
}

bool TWindowScript::GetButtonToggleState(str name) {
    TButton* button = GetCast<TButton>(FindInModalChain(name));
    // False stands for a missing button as well as for one that is off.
    return button && button->IsOn();
}

void TWindowScript::SetButtonToggleState(str name, bool on) {
    // Goes on after a match, so a button of that name is set at each level up to the root, while
    // GetButtonToggleState reads only the nearest window of that name.
    for (TWindow* w = TopModal(); w; w = w->GetParent()) {
        if (TButton* button = GetCast<TButton>(w->GetChildWindow(name, -1))) button->SetOn(on);
    }
}

void TWindowScript::PopWindowGlobal() { PopWindow(); }

void TWindowScript::SetFocus(str name) {
    TWindowManager* manager = Manager();
    if (!manager) return;
    TWindow* window = FindInParent(name);
    // Read before the change, because the new window is told which one had the focus. A name that
    // is not found sets the focus to null.
    TWindow* previous = manager->GetFocus();
    manager->SetFocusWindow(window);
    if (window) window->OnSetFocus(previous);
}

void TWindowScript::UpdateWindow() {
    if (TWindowManager* manager = Manager()) manager->InvalidateScreen();
}

str TWindowScript::PushModal(str name) {
    TWindowManager* manager = Manager();
    if (!manager) return str();
    TModalWindow* modal = new TModalWindow();
    modal->SetName(name);
    manager->PushModal(modal);
    // DoPopModal and CountModalChildren take this id in place of the name, which tells apart modal
    // windows that share a name.
    return modal->GetIdString();
}

void TWindowScript::ClearModalChildren() {
    TModalWindow* top = TopModal();
    if (!top) return;
    top->DestroyTasks();
    // Has to come before the children are destroyed, because it follows the parent links of the
    // stack entries. The modal window's own entry stays, so new children can be built into it.
    ForgetWindowsIn(top);
    top->DestroyAllChildren();
    top->SetWindowSize(0, 0);
    top->SetWindowPos(0, 0);
}

int TWindowScript::CountModalChildren(str nameOrId) {
    TWindowManager* manager = Manager();
    if (!manager) return 0;
    for (TModalWindow* modal : manager->GetModalStack())
        if (modal->GetName() == nameOrId || modal->GetIdString() == nameOrId)
            return static_cast<int>(modal->GetChildren().size());
    return 0;
}

int TWindowScript::GetWindowDepth() {
    int depth = 0;
    // The top modal window itself counts, so one whose parent is the root gives 2, and no modal
    // window gives 0.
    for (TWindow* w = TopModal(); w; w = w->GetParent()) depth++;
    return depth;
}

void TWindowScript::DoPopModal(str nameOrId) {
    if (TWindowManager* manager = Manager()) manager->PopModal(nameOrId);
}

str TWindowScript::LookupString(str label, str p1, str p2, str p3, str p4, str p5) {
    // A leading "#" marks literal text: "#Hello" gives "Hello" without a look-up, and the
    // parameters are ignored. Without a string table the label itself is returned.
    if (!label.empty() && label[0] == '#') return label.substr(1);
    TPlatformBase* platform = TPlatformBase::GetInstance();
    TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
    return strings ? strings->GetString(label, p1, p2, p3, p4, p5) : label;
}

bool TWindowScript::ImageLoaded(str name) {
    TWindow* window = FindInTopModal(name);
    TWidgetAccess* widgets = TWidgetAccess::Get();
    return window && widgets->IsImage(window) && widgets->ImageHasTexture(window);
}

// Windows inside one that is going away leave the parent stack, so no entry dangles.
void TWindowScript::ForgetWindowsIn(TWindow* window) {
    // Climbs from the entry towards the root. With the stack modal, box, button and box as the
    // window, only button is dropped: box itself is spared, and so is a null entry, for which the
    // loop never runs.
    auto inside = [window](TWindow* entry) {
        for (TWindow* w = entry; w; w = w->GetParent()) {
            if (w == window && entry != window) return true;
        }
        return false;
    };
    mParents.erase(std::remove_if(mParents.begin(), mParents.end(), inside), mParents.end());
}

void TWindowScript::DestroyWindow(str name) {
    TWindow* window = FindInParent(name);
    TWindowManager* manager = Manager();
    if (!window || !window->GetParent() || !manager) return;
    ForgetWindowsIn(window);
    // ForgetWindowsIn spares the window itself, so its own entries are removed here.
    mParents.erase(std::remove(mParents.begin(), mParents.end(), window), mParents.end());
    // An emptied stack gets the window's parent as its base, so creation still has somewhere to
    // go. This needs the parent link and must come before the orphaning.
    if (mParents.empty()) mParents.push_back(window->GetParent());
    window->GetParent()->OrphanChild(window);
    // The window is handed to the manager once it is out of the tree and the parent stack, so
    // neither refers to it any more.
    manager->SafeDestroyWindow(window);
}

void TWindowScript::FitToChildren() {
    // Must be called while the window is still the current parent, after its children have been
    // created.
    if (TWindow* parent = GetCurrentParent()) parent->FitToChildren();
}
