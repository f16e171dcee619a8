// The choice of movie player: the platform's unless a replacement was set.
#include "online/flashplayer.h"

namespace {

TFlashPlayerFactory& ReplacementFactory() {
    static TFlashPlayerFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<TFlashPlayer> qmCreateFlashPlayer() {
    TFlashPlayerFactory& factory = ReplacementFactory();
    return factory ? factory() : qmCreatePlatformFlashPlayer();
}

void qmSetFlashPlayerFactory(TFlashPlayerFactory factory) { ReplacementFactory() = std::move(factory); }
