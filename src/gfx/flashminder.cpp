// tFlashMinder: starts requested movies from the main loop and ends them at their end page.
#include "gfx/flashminder.h"

#include "online/flashhost.h"
#include "util/mousedown.h"
#include "util/zrlog.h"

tFlashMinder g_FlashMinder;

tFlashMinder::~tFlashMinder() { DumpFlash(); }

void tFlashMinder::StartFlash(char const* path) { m_Pending = path ? path : ""; }

// A movie host that cannot play still opens the dialog; the poll below closes it at once.
void tFlashMinder::Update() {
    if (!m_Pending.empty() && !g_MouseDown) {
        DumpFlash();
        LOGIT("MOVIE %s\n", m_Pending.c_str());
        m_Host = new TFlashHost(m_Pending.c_str());
        m_Host->Start(false, true, true);
        if (m_Window) m_Window->ToFlashWindow();
        m_Pending = str();
    }
    if (m_Host && !m_Host->IsPlaying()) DumpFlash();
}

void tFlashMinder::DumpFlash() {
    if (!m_Host) return;
    delete m_Host;
    m_Host = nullptr;
    if (m_Window) m_Window->FromFlashWindow();
}
