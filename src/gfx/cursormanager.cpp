// Named cursors: definitions, loading on first use and installation with the platform.
#include "gfx/cursormanager.h"

#include "engine/platform.h"
#include "gfx/bestref.h"
#include "util/zrlog.h"

tCursorManager gCursorManager;

namespace {

void InstallWithPlatform(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware) {
    if (TPlatform* platform = TPlatform::GetInstance()) platform->SetCursor(image, hotSpot, hardware);
}

}  // namespace

tCursorManager::tCursorManager() : m_Installer(InstallWithPlatform) {}

void tCursorManager::AddCursorDef(str name, str hardwareImage, str softwareImage, tVector2<float> hotSpot) {
    tCursorDef def;
    def.m_HotSpot = hotSpot;
    def.m_HardwareImage = hardwareImage;
    def.m_SoftwareImage = softwareImage;
    m_Defs[name] = def;
}

bool tCursorManager::HasCursorDef(str name) const { return m_Defs.count(name) != 0; }

void tCursorManager::ActivateCursor(str name) {
    if (name.compare(m_Current) == 0) return;
    m_Current = name;
    auto def = m_Defs.find(name);
    if (def != m_Defs.end()) ActivateCursorDef(def->second);
    else LOGFAIL("Failed to ActivateCursor(%s)\n", name.c_str());
}

// The software image goes first: where the display shows hardware cursors, the hardware
// image installed after it is the one that stays. An image that failed to load stays null
// and is tried again at the next activation (the look-up remembers it as missing).
void tCursorManager::ActivateCursorDef(tCursorDef& def) {
    if (!def.m_HardwareTexture) def.m_HardwareTexture = BestRef(def.m_HardwareImage, "");
    if (!def.m_SoftwareTexture) def.m_SoftwareTexture = BestRef(def.m_SoftwareImage, SIMPLEEXT);
    TPoint hotSpot(int(def.m_HotSpot.x), int(def.m_HotSpot.y));
    if (def.m_SoftwareTexture) m_Installer(def.m_SoftwareTexture, hotSpot, false);
    if (def.m_HardwareTexture) m_Installer(def.m_HardwareTexture, hotSpot, true);
}
