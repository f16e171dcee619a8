// The few things the window system does with a TMessage, in one place: making the messages it
// posts itself, reading and clearing a message's target, and unwrapping a message posted from
// Lua into the message it carries.
#pragma once

#include "foundation/str.h"

class TMessage;
class TWindow;

// Message kinds the window system itself sends or reacts to.
enum EWindowMessageKind {
    kWindowMessageCloseWindow = 1,
    kWindowMessageDefaultAction = 2,
    kWindowMessageButtonPress = 3,
    kWindowMessagePressAnyKey = 4,
    kWindowMessageQuitNow = 5,
    kWindowMessageModalClosed = 6,
    kWindowMessageCommandOnly = 8,
};

TMessage* NewWindowMessage(int type, str const& name);
int GetMessageType(TMessage const* message);
str GetMessageName(TMessage const* message);
TWindow* GetMessageTarget(TMessage const* message);
void SetMessageTarget(TMessage* message, TWindow* target);
void DeleteWindowMessage(TMessage* message);
// The message a Lua-posted wrapper carries; any other message is itself.
TMessage* UnwrapWindowMessage(TMessage* message);
