// tCursorManager: the game's named mouse cursors. Each name has a definition with an image for
// a hardware cursor, one for a software-drawn cursor and a hot spot; the images are loaded on
// first use and handed to the platform whenever another cursor becomes current.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "graphics/texture.h"
#include "util/vector2.h"

struct tCursorDef {
    tVector2<float> m_HotSpot;
    str m_HardwareImage;
    str m_SoftwareImage;
    std::shared_ptr<TTexture> m_HardwareTexture;
    std::shared_ptr<TTexture> m_SoftwareTexture;
};

class tCursorManager {
public:
    // How a cursor image reaches the screen; the platform's SetCursor unless replaced.
    using tInstaller = std::function<void(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware)>;

    tCursorManager();

    // Replaces any earlier definition of the name, releasing its images.
    void AddCursorDef(str name, str hardwareImage, str softwareImage, tVector2<float> hotSpot);
    bool HasCursorDef(str name) const;
    // Makes the name current; nothing when it already is.
    void ActivateCursor(str name);
    // Loads the definition's missing images and installs them, the hardware one last.
    void ActivateCursorDef(tCursorDef& def);

    str const& GetCurrentCursor() const { return m_Current; }
    void SetInstaller(tInstaller installer) { m_Installer = std::move(installer); }

private:
    str m_Current;
    std::map<str, tCursorDef> m_Defs;
    tInstaller m_Installer;
};

extern tCursorManager gCursorManager;
