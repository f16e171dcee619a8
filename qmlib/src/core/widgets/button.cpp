// TButton: mouse states and their looks, the click mask, sounds, pressing, commands and radio
// groups.
#include "widgets/button.h"

#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "lua/message.h"
#include "windows/modalwindow.h"
#include "foundation/platformbase.h"
#include "windows/screen.h"
#include "graphics/texture.h"
#include "widgets/widgetaccess.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"
#include "windows/windowscriptlink.h"
#include "windows/windowstyle.h"

namespace {

// Mask pixels this dark are not clickable.
constexpr unsigned kMaskDarkLimit = 19;

// Turns mouse events into button states, and a completed click into sounds, a command and a window
// message. The state sits in bits of mButtonFlags; SetState changes it and StateUpdate picks the
// matching layer and sound. While the state is not normal, the button is registered with the
// window manager as a mouse listener, so the two must change together. A release over the button
// leads through Press to DoCommand, which reports whether the command took the button off the
// screen. The style's description fills in kind, marks, mask, images and Lua command.
TWindowManager* Manager() { return TWindowManager::GetInstance(); }

// Null when there is no manager or no script link; callers test for it and skip their Lua work.
lua_State* ScriptState() {
    TWindowManager* manager = Manager();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetLuaState() : nullptr;
}

// The caller gives the message away and must not use it afterwards, since without a manager it is
// deleted here.
void Post(TMessage* message) {
    if (TWindowManager* manager = Manager()) {
        manager->PostWindowMessage(message);
    } else {
        DeleteWindowMessage(message);
    }
}

// What modal windows need of buttons: their default and cancel marks, pressing and commands.
class TButtonAccess : public TModalButtonAccess {
public:
    bool IsButton(TWindow* window) override { return GetCast<TButton>(window) != nullptr; }
    bool IsDefaultButton(TWindow* button) override { return Flags(button) & TButton::kDefault; }
    bool IsCancelButton(TWindow* button) override { return Flags(button) & TButton::kCancel; }
    void Press(TWindow* button) override {
        if (TButton* b = GetCast<TButton>(button)) b->Press();
    }
    bool DoCommand(TWindow* button) override {
        TButton* b = GetCast<TButton>(button);
        return b && b->DoCommand();
    }

private:
    // Windows that are not buttons give 0, so they count as neither default nor cancel.
    static uint32_t Flags(TWindow* window) {
        TButton* button = GetCast<TButton>(window);
        return button ? button->GetButtonFlags() : 0;
    }
};

TButtonAccess gButtonAccess;

struct TRegisterButtonAccess {
    // Runs during static initialisation; gButtonAccess is defined above it in the same file and so
    // is constructed first.
    TRegisterButtonAccess() { TModalButtonAccess::Set(&gButtonAccess); }
} gRegisterButtonAccess;

// GetButtonName(): the name of the button whose command runs (an upvalue, so any name is safe).
int LuaButtonName(lua_State* L) {
    // The name travels with the closure that LuaAction::DoAction creates; the returned 1 is the
    // number of Lua results.
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

}  // namespace

QM_IMPLEMENT_WINDOW_CLASS(TButton, TLayeredWindow)

TButton::TButton() : TLayeredWindow(4) {
    // Registered here as well, so a button works even when nothing else pulled this file in.
    TModalButtonAccess::Set(&gButtonAccess);
}

TButton::~TButton() {
    // Any state but normal means the button is still registered, and the manager must not keep a
    // pointer to a deleted listener.
    if (GetState() != kNormal) {
        if (TWindowManager* manager = Manager()) manager->RemoveMouseListener(this);
    }
    SetState(kNormal);
    delete mCommand;
    mCommand = nullptr;
}

// --- looks and sounds ---

void TButton::SetState(EMouseState state) {
    EMouseState previous = GetState();
    mButtonFlags = (mButtonFlags & ~uint32_t(kStateMask)) | ((uint32_t(state) << kStateShift) & kStateMask);
    // Called even when the state is unchanged: SetOn and Press rely on this to refresh the layer
    // after the on mark changes.
    StateUpdate(state, previous);
}

void TButton::PlaySound(int state) {
    if (state >= 0 && state < 3 && mSounds[state]) mSounds[state]->Play();
}

void TButton::StateUpdate(EMouseState newState, EMouseState oldState) {
    // Sounds belong to changes of state on a visible button. The pressed sound is left out because
    // Press plays it, when the click completes and not when the mouse goes down.
    if (newState != oldState && newState != kPressed && oldState != kPressNotice && IsVisible()) {
        PlaySound(newState);
    }
    bool on = IsOn();
    int kind = GetKind();
    if (kind == kPush) {
        // For push buttons the state's number is the layer's index; states above kRollover leave
        // the layer alone.
        if (newState <= kRollover) SetCurrentLayer(int(newState));
    } else if (kind == kToggle || kind == kRadio) {
        // Layers 0 and 1 are the off and on looks, 2 and 3 the same under the mouse. A held button
        // previews the result of the click: an off toggle shows layer 1.
        if (newState == kPressed) SetCurrentLayer(on ? 0 : 1);
        if (newState == kRollover) SetCurrentLayer(on ? 3 : 2);
        if (newState == kNormal) SetCurrentLayer(on ? 1 : 0);
    }
}

void TButton::SetSound(EMouseState state, str const& name) {
    if (state < 0 || state > 2) return;
    // An empty name removes the sound.
    mSounds[state] = name.empty() ? nullptr : TWindowMedia::Get()->GetSound(name);
}

// --- click mask and hit test ---

void TButton::SetClickMask(std::shared_ptr<TTexture> const& texture) {
    // A null texture leaves the present mask in place.
    if (!texture) return;
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!texture->Lock(&pixels, &pitch) || !pixels) return;
    int width = int(texture->GetWidth());
    int height = int(texture->GetHeight());
    // The pixels are copied, so the mask does not need the texture later.
    mClickMask.assign(size_t(width) * size_t(height), TColor32());
    for (int y = 0; y < height; y++) {
        // Rows in the texture are pitch pixels apart but packed in the mask: with a pitch of 128
        // and a width of 100, pixel (3, 2) moves from index 259 to 203.
        for (int x = 0; x < width; x++) mClickMask[size_t(y) * width + x] = pixels[size_t(y) * pitch + x];
    }
    mMaskWidth = width;
    mMaskHeight = height;
    texture->Unlock();
}

bool TButton::IsPointClickable(TPoint const& point) const {
    int width = int(GetWindowWidth());
    int height = int(GetWindowHeight());
    if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height) return false;
    // Without a mask the whole rectangle is clickable.
    if (mClickMask.empty() || mMaskWidth < 1 || mMaskHeight < 1) return true;
    float sx = float(width) / float(mMaskWidth);
    float sy = float(height) / float(mMaskHeight);
    // The setting decides how a window of another size than its mask is mapped. With a window 200
    // wide and a mask of 100, sx is 2 and x 50 reads column 25 when it is on, 100 when it is off;
    // at equal sizes both agree.
    bool fixScaling = TPlatformBase::GetConfig(TPlatformBase::kFixButtonMaskScaling, "").to_int() != 0;
    int mx = int(fixScaling ? float(point.x) / sx : float(point.x) * sx);
    int my = int(fixScaling ? float(point.y) / sy : float(point.y) * sy);
    if (mx < 0 || my < 0 || mx >= mMaskWidth || my >= mMaskHeight) return false;
    TColor32 pixel = mClickMask[size_t(my) * mMaskWidth + mx];
    // All three channels must be dark to block a click: (19, 19, 19) blocks, (0, 0, 20) does not.
    return !(pixel.Red() <= kMaskDarkLimit && pixel.Green() <= kMaskDarkLimit && pixel.Blue() <= kMaskDarkLimit);
}

// Not a pure test: a miss also puts the button back to normal and ends its listening.
bool TButton::HitTest(TPoint const& point) {
    if (IsPointClickable(point)) return true;
    OnMouseLeave();
    return false;
}

// --- mouse ---

bool TButton::OnMouseMove(TPoint const& point) {
    if (!HitTest(point)) return false;
    // Only a normal button changes here, so one that is held down stays pressed while the mouse
    // moves over it.
    if (GetState() == kNormal) {
        SetState(kRollover);
        if (TWindowManager* manager = Manager()) manager->AddMouseListener(this);
    }
    return true;
}

bool TButton::OnMouseDown(TPoint const& point) {
    // In any other state the button is already listening and must not be added again.
    if (GetState() == kNormal) {
        if (TWindowManager* manager = Manager()) manager->AddMouseListener(this);
    }
    SetState(kPressed);
    // Comes after SetState so that a press on a masked spot is undone by OnMouseLeave; the other
    // way round the button would stay pressed.
    HitTest(point);
    return true;
}

bool TButton::OnMouseUp(TPoint const& point) {
    if (GetState() == kNormal || !HitTest(point)) return true;
    // When Press returns false it has already called OnMouseLeave, so the rollover look must not
    // be set again.
    if (GetState() == kPressed && !Press()) return true;
    // The command may have hidden the button without detaching it.
    if (IsShown()) {
        SetState(kRollover);
    } else {
        OnMouseLeave();
    }
    return true;
}

bool TButton::OnMouseLeave() {
    // Tested before the state is reset, because the old state tells whether there is a listener to
    // remove.
    if (GetState() != kNormal) {
        if (TWindowManager* manager = Manager()) manager->RemoveMouseListener(this);
    }
    SetState(kNormal);
    return true;
}

// --- pressing ---

bool TButton::Press() {
    // Passes a notice to StateUpdate without storing it, so the button's own state stays as it
    // was.
    StateUpdate(kPressNotice, kPressed);
    if (mSounds[kPressed] && IsShown()) PlaySound(kPressed);
    // True means that the button no longer hangs under the screen; its on mark is then left
    // unchanged.
    if (DoCommand()) {
        OnMouseLeave();
        return false;
    }
    if (GetKind() == kRadio) {
        SetOn(true);
    } else if (GetKind() == kToggle) {
        SetButtonFlag(kOn, !IsOn());
        // Sets the same state again so that StateUpdate shows the layer for the new on mark.
        SetState(GetState());
    }
    TWindowManager* manager = Manager();
    // The button keeps its mouse state only while its own modal window is still the top one.
    if (manager && FindParentModal() == manager->GetTopModalWindow()) return true;
    OnMouseLeave();
    return false;
}

bool TButton::DoCommand() {
    TWindowManager* manager = Manager();
    TModalWindow* modal = FindParentModal();
    if ((mButtonFlags & kClose) && modal) {
        Post(NewWindowMessage(kWindowMessageCloseWindow, modal->GetIdString()));
        if (lua_State* L = ScriptState()) {
            // Leaves the name of the closing button for scripts in gReturnValue, before any
            // command runs.
            lua_pushstring(L, GetName().c_str());
            lua_setglobal(L, "gReturnValue");
        }
    }
    TMessage* press = NewWindowMessage(kWindowMessageButtonPress, GetName());
    TWindow* target = GetParent();
    if (mButtonFlags & kSendToParent) {
        // The target is fixed before the command runs, since the command may change which modal
        // window is on top.
        TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
        target = top ? top->GetParent() : nullptr;
    }
    SetMessageTarget(press, target);
    if (!mCommand) {
        Post(press);
        return false;
    }
    mCommand->DoAction(this);
    TWindow* screen = manager ? static_cast<TWindow*>(manager->GetScreen()) : nullptr;
    // Climbs to the topmost ancestor to see whether the command detached the window the button is
    // in.
    TWindow* root = this;
    while (root->GetParent()) root = root->GetParent();
    if (screen && root == screen) {
        Post(press);
        return false;
    }
    if (mButtonFlags & kSendToParent) {
        Post(press);
    } else {
        // The target was the button's parent, which is now off the screen too, so the message is
        // dropped. With kSendToParent it goes to the parent of the top modal window and is still
        // posted.
        DeleteWindowMessage(press);
    }
    return true;
}

void TButton::SetButtonFlag(uint32_t bit, bool set) {
    mButtonFlags = set ? (mButtonFlags | bit) : (mButtonFlags & ~bit);
}

void TButton::SetOn(bool on) {
    if (on && GetKind() == kRadio && GetParent()) {
        // Two walks over the siblings: the first finds where this button's group starts, the
        // second turns off the others in it. Those calls pass false and so start no walk of their
        // own.
        TRadioButtonSpider spider(this);
        GetParent()->ForEachChild(&spider, true);
        spider.mPass = 1;
        GetParent()->ForEachChild(&spider, true);
    }
    SetButtonFlag(kOn, on);
    SetState(GetState());
    if (TWindowManager* manager = Manager()) manager->InvalidateScreen();
}

void TButton::SetCommand(Action* command) {
    // Without this test, setting the same command again would delete the one being kept.
    if (command == mCommand) return;
    delete mCommand;
    mCommand = command;
}

bool TRadioButtonSpider::Process(TWindow* window) {
    if (mPass == 0) {
        // Checked before the comparison with mButton, as the button may itself begin the group.
        // With siblings A, B, C, D where A and C begin groups, D gets C as its start and B gets A.
        if (window->GetFlags() & TWindow::kBeginGroup) mGroupStart = window;
        return window != mButton;
    }
    // With no group mark at or before the button, no other button is turned off.
    if (!mGroupStart) return false;
    if (!mFound) {
        mFound = window == mGroupStart;
        // Skips the siblings before the group; the start itself goes on to the cast below, as it
        // may be a button to turn off.
        if (!mFound) return true;
    } else if (window->GetFlags() & TWindow::kBeginGroup) {
        // The next group mark ends this button's group.
        return false;
    }
    TButton* other = GetCast<TButton>(window);
    if (other && other != mButton) other->SetOn(false);
    return true;
}

// --- label ---

TWindow* TButton::FindLabel() {
    for (TWindow* child : GetChildren()) {
        // The layers' children are tried in order and the first match wins, so GetLabel and
        // SetLabel act on that one label only.
        if (TWindow* found = child->GetChildWindow("label", -1)) return found;
    }
    return nullptr;
}

str TButton::GetLabel() {
    TWindow* label = FindLabel();
    TWidgetAccess* widgets = TWidgetAccess::Get();
    return label && widgets->IsText(label) ? widgets->GetText(label) : str();
}

void TButton::SetLabel(str const& text) {
    TWindow* label = FindLabel();
    TWidgetAccess* widgets = TWidgetAccess::Get();
    if (label && widgets->IsText(label)) widgets->SetText(label, text);
}

// --- description ---

bool TButton::OnNewParent() {
    SetState(kNormal);
    return true;
}

void TButton::Init(TWindowStyle& style) {
    TWindow::Init(style);
    str sound = style.GetString("sound", "");
    str rolloverSound = style.GetString("rolloversound", "");
    str mask = style.GetString("mask", "");
    // The kind has to be set before SetOn and LoadGraphics, which both depend on it.
    mButtonFlags = (mButtonFlags & ~uint32_t(kKindMask)) | (uint32_t(style.GetInt("type", 0)) & kKindMask);
    float scale = float(style.GetNumber("scale", 1.0));
    bool sendToParent = style.GetBool("sendToParent", false);
    bool beginGroup = style.GetBool("beginGroup", false);
    bool close = style.GetBool("close", false);
    bool isDefault = style.GetBool("default", false);
    bool cancel = style.GetBool("cancel", false);
    if (style.GetBool("on", false)) SetOn(true);
    if (beginGroup) AddFlagBits(kBeginGroup);
    SetButtonFlag(kSendToParent, sendToParent);
    SetButtonFlag(kClose, close);
    SetButtonFlag(kDefault, isDefault);
    SetButtonFlag(kCancel, cancel);
    if (!sound.empty()) SetSound(kPressed, sound);
    if (!rolloverSound.empty()) SetSound(kRollover, rolloverSound);
    if (!mask.empty()) SetClickMask(TWindowMedia::Get()->GetTexture(mask));
    LoadGraphics(style, scale);
    if (TLuaFunction* command = style.GetFunction("command")) {
        command->Push();
        bool isFunction = lua_isfunction(command->GetState(), -1);
        // Restores the Lua stack after the type check.
        lua_pop(command->GetState(), 1);
        if (isFunction) {
            // The LuaAction takes over the function object and deletes it in its destructor; in
            // the other branch it is deleted at once.
            SetCommand(new LuaAction(command));
        } else {
            delete command;
        }
    }
    SetCurrentLayer(kAllLayers);
}

void TButton::LoadGraphics(TWindowStyle& style, float scale) {
    TLuaTable* graphics = style.GetTable("graphics");
    if (!graphics) return;
    // Push buttons have one layer for each of three states, toggles and radio buttons four for off
    // and on with and without the mouse.
    int layers = GetKind() == kPush ? 3 : 4;
    unsigned drawFlags = (style.GetBool("hflip", false) ? 1u : 0u) | (style.GetBool("vflip", false) ? 2u : 0u);
    bool rotate = style.GetBool("rotate", false);
    TWindow* image = nullptr;
    for (int i = 0; i < layers; i++) {
        // Lua tables count from 1, so layer 0 takes entry 1.
        str name = graphics->GetString(double(i + 1), "");
        if (!name.empty()) {
            image = TWidgetAccess::Get()->NewLayerImage(TWindowMedia::Get()->GetTexture(name), scale,
                                                         str::getFormatted("image%d", i), drawFlags, rotate);
        }
        SetCurrentLayer(i);
        // A layer without a name of its own reuses the previous image: a push button naming only
        // entries 1 and 3 shows the first image on layers 0 and 1.
        if (image) AdoptChild(image, true);
    }
    delete graphics;
    FitToChildren();
}

void TButton::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    // Init ends with all layers current; this picks the single layer of the normal state once the
    // children exist.
    SetState(kNormal);
}

// --- Lua commands ---

TButton::LuaAction::~LuaAction() { delete mFunction; }

void TButton::LuaAction::DoAction(TButton* button) {
    TMessage* message = NewWindowMessage(kWindowMessageCommandOnly, str("LuaAction:") + button->GetName());
    TWindowManager* manager = Manager();
    if (!manager) {
        DeleteWindowMessage(message);
        return;
    }
    if (lua_State* L = ScriptState()) {
        // Binds the name to a new GetButtonName before the script runs, so that the command can
        // ask which button called it.
        lua_pushstring(L, button->GetName().c_str());
        lua_pushcclosure(L, LuaButtonName, 1);
        lua_setglobal(L, "GetButtonName");
    }
    manager->OnScriptMessage(message, mFunction);
}
