// TButton: the engine's one button class, a layered window with four layers. A push button shows
// one of three pictures (normal, pressed, rollover), a toggle or radio button one of four (off,
// on, rollover off, rollover on). A button captures the mouse while the pointer is over it, may
// restrict its clickable area with a mask picture, plays a rollover and a click sound, and
// reports a press by posting messages and running its command.
#pragma once

#include <memory>
#include <vector>

#include "windows/layeredwindow.h"
#include "windows/windowspider.h"

class TLuaFunction;
class TTexture;
class TWindowSound;

QM_DECLARE_WINDOW_FACTORY(TButton)

class TButton : public TLayeredWindow {
    QM_DECLARE_WINDOW_CLASS(TButton)
public:
    enum EKind { kPush = 0, kToggle = 1, kRadio = 2 };
    enum EMouseState { kNormal = 0, kPressed = 1, kRollover = 2, kPressNotice = 3 };
    enum EButtonFlags : uint32_t {
        kKindMask = 0xF,
        kStateShift = 4,
        kStateMask = 0x70,
        kSendToParent = 0x80,
        kOn = 0x100,
        kClose = 0x200,
        kDefault = 0x400,
        kCancel = 0x800,
    };

    // What a button runs when it is pressed; the button owns it.
    class Action {
    public:
        virtual ~Action() = default;
        virtual void DoAction(TButton* button) = 0;
    };

    // A Lua function run through the window script.
    class LuaAction : public Action {
    public:
        explicit LuaAction(TLuaFunction* function) : mFunction(function) {}
        ~LuaAction() override;
        void DoAction(TButton* button) override;

    private:
        TLuaFunction* mFunction;  // owned
    };

    TButton();
    ~TButton() override;

    bool OnNewParent() override;
    void Init(TWindowStyle& style) override;
    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;

    // False when the button left the screen or its dialog is no longer on top.
    virtual bool Press();
    virtual void StateUpdate(EMouseState newState, EMouseState oldState);
    virtual void SetState(EMouseState state);

    // True when the command removed the button from the screen's tree.
    bool DoCommand();

    EMouseState GetState() const { return EMouseState((mButtonFlags & kStateMask) >> kStateShift); }
    int GetKind() const { return int(mButtonFlags & kKindMask); }
    uint32_t GetButtonFlags() const { return mButtonFlags; }
    bool IsOn() const { return (mButtonFlags & kOn) != 0; }
    void SetOn(bool on);
    void SetCommand(Action* command);
    void SetSound(EMouseState state, str const& name);
    void SetClickMask(std::shared_ptr<TTexture> const& texture);
    str GetLabel();
    void SetLabel(str const& text);

private:
    // Whether the point (in the button's coordinates) is clickable; leaves the button when not.
    bool HitTest(TPoint const& point);
    bool IsPointClickable(TPoint const& point) const;
    void PlaySound(int state);
    void SetButtonFlag(uint32_t bit, bool set);
    void LoadGraphics(TWindowStyle& style, float scale);
    TWindow* FindLabel();

    uint32_t mButtonFlags = 0;
    Action* mCommand = nullptr;
    std::shared_ptr<TWindowSound> mSounds[3];
    std::vector<TColor32> mClickMask;  // mask width x mask height pixels, row after row
    int mMaskWidth = 0;
    int mMaskHeight = 0;
};

// Switches off the other radio buttons of a button's group among its siblings.
class TRadioButtonSpider : public TWindowSpider {
public:
    explicit TRadioButtonSpider(TButton* button) : mButton(button) {}
    bool Process(TWindow* window) override;

    int mPass = 0;
    bool mFound = false;
    TWindow* mGroupStart = nullptr;
    TButton* mButton;
};
