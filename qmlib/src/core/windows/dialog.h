// TDialog: a modal window whose contents come from a Lua dialog script and which shows a title
// and a body text. Pushing it runs the script with the dialog as the current parent and hands
// the dialog code a command that waits until the dialog has closed.
#pragma once

#include "windows/modalwindow.h"

struct lua_State;

QM_DECLARE_WINDOW_FACTORY(TDialog)

class TDialog : public TModalWindow {
    QM_DECLARE_WINDOW_CLASS(TDialog)
public:
    TDialog() = default;
    TDialog(str script, str body, str title);

    bool OnNewParent() override;
    bool OnMessage(TMessage* message) override;

    str const& GetScriptFile() const { return mScript; }
    str const& GetBody() const { return mBody; }
    str const& GetTitle() const { return mTitle; }

private:
    void SetDialogTableTexts(lua_State* L);

    str mScript;
    str mBody;
    str mTitle;
};
