// The registration points of TWidgetAccess and TWindowMedia.
#include "widgets/widgetaccess.h"

#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "graphics/texture.h"

namespace {

// A sound asset played once per call; the playback instance is let go at once and plays on.
class TAssetWindowSound : public TWindowSound {
public:
    explicit TAssetWindowSound(std::shared_ptr<TSound> sound) : mSound(std::move(sound)) {}
    void Play() override { mSound->Play(false); }

private:
    std::shared_ptr<TSound> mSound;
};

TWidgetAccess* sWidgets = nullptr;
TWindowMedia gNoMedia;
TWindowMedia* sMedia = nullptr;

}  // namespace

// The engine's own widgets (widgets.cpp).
TWidgetAccess* EngineWidgets();

TWidgetAccess* TWidgetAccess::Get() { return sWidgets ? sWidgets : EngineWidgets(); }
void TWidgetAccess::Set(TWidgetAccess* access) { sWidgets = access; }

TWindowMedia* TWindowMedia::Get() { return sMedia ? sMedia : &gNoMedia; }
void TWindowMedia::Set(TWindowMedia* media) { sMedia = media; }

std::shared_ptr<TTexture> TWindowMedia::GetTexture(str const& name) {
    return name.empty() ? nullptr : TTexture::Get(name, 0);
}

std::shared_ptr<TWindowSound> TWindowMedia::GetSound(str const& name) {
    std::shared_ptr<TSound> sound = TSound::Get(name, true, 0);
    if (!sound) return nullptr;
    return std::make_shared<TAssetWindowSound>(sound);
}
