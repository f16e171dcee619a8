// TServerSubmit: the working part of the dialog that sends a score, or only the medals, to the
// hiscore server (window type "SubmitWindow"). It fills the dialog's Lua variables, shows the
// submit button only while a name is typed, starts the submission, polls it once per tick and
// closes its dialog with "qualified" or "success", or shows the server's message on a failure.
#pragma once

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "frontend/frontendscript.h"
#include "windows/window.h"

class TQmHiscores;

QM_DECLARE_WINDOW_FACTORY(TServerSubmit)

class TServerSubmit : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TServerSubmit)
public:
    // The window type "SubmitWindow" and the global "GetLuaServerSubmitSetupVars".
    static void Register();

    TServerSubmit();
    ~TServerSubmit() override;

    bool OnMessage(TMessage* message) override;
    bool OnTaskAnimate() override;

    // Lua statements setting the dialog's variables; every text escaped as a Lua string.
    static str GetLuaSetupVars(bool medalsMode);
    void SubmitToServer(str name, str account, str password, bool remember, bool medalsMode);
    void SwitchModes(bool connecting);

    bool IsWaiting() const { return m_Waiting; }

private:
    void ShowFailure(str const& message);

    TQmHiscores* m_Hiscores = nullptr;
    bool m_Waiting = false;
    tWindowGlobals m_Globals;
};
