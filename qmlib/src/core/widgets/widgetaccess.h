// TWidgetAccess: what buttons and the window script need of the picture, text, text-entry and
// slider widgets (their class ids for the dialog window types, reading and setting a text
// widget's text, giving a picture widget its texture, making a button's pictures), and
// TWindowMedia: loading a texture or a sound by resource name (by default through TTexture::Get
// and TSound::Get; tests put their own in its place). The engine's widgets (widgets.cpp) answer
// unless another TWidgetAccess is set.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/str.h"

class TTexture;
class TWindow;

class TWidgetAccess {
public:
    virtual ~TWidgetAccess() = default;

    // Class ids of the widget window types; 0 for a class that is not linked in.
    virtual intptr_t SliderClassId() { return 0; }
    virtual intptr_t ImageClassId() { return 0; }
    virtual intptr_t TextClassId() { return 0; }
    virtual intptr_t TextEditClassId() { return 0; }

    // Text widgets.
    virtual bool IsText(TWindow* window) { return false; }
    virtual str GetText(TWindow* window) { return str(); }
    virtual void SetText(TWindow* window, str const& text) {}

    // Picture widgets.
    virtual bool IsImage(TWindow* window) { return false; }
    virtual void SetImageTexture(TWindow* window, std::shared_ptr<TTexture> const& texture, float scale) {}
    virtual bool ImageHasTexture(TWindow* window) { return false; }
    // A new picture drawn in the cached layer pass, owned by the caller; null when there is no
    // picture widget.
    virtual TWindow* NewLayerImage(std::shared_ptr<TTexture> const& texture, float scale, str const& name,
                                   unsigned drawFlags, bool rotate) { return nullptr; }

    // The one in use: the one set, else the engine's own widgets.
    static TWidgetAccess* Get();
    // Null restores the default. The caller keeps ownership.
    static void Set(TWidgetAccess* access);
};

// A playable sound as a window sees it.
class TWindowSound {
public:
    virtual ~TWindowSound() = default;
    // Starts one playback; the sound plays on by itself.
    virtual void Play() = 0;
};

class TWindowMedia {
public:
    virtual ~TWindowMedia() = default;
    // The texture of an image resource; empty when it cannot be loaded.
    virtual std::shared_ptr<TTexture> GetTexture(str const& name);
    // The sound of a sound resource, decoded into memory, sound group 0; empty for no name.
    virtual std::shared_ptr<TWindowSound> GetSound(str const& name);

    static TWindowMedia* Get();
    static void Set(TWindowMedia* media);
};
