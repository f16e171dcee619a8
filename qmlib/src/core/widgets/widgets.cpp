// The engine's widgets as buttons and the window script reach them: the picture, text, text
// entry and slider classes behind TWidgetAccess. It is the access in use unless another is set.
#include "widgets/image.h"
#include "widgets/slider.h"
#include "widgets/text.h"
#include "widgets/textedit.h"
#include "widgets/widgetaccess.h"

namespace {

// Answers widget requests by casting the given window to the concrete class and forwarding the
// call. A window of another type gives an empty or false answer, or is left unchanged, so callers
// need not check the type first. EngineWidgets hands out the one shared instance.
class TEngineWidgets : public TWidgetAccess {
public:
    intptr_t SliderClassId() override { return TSlider::ClassId(); }
    intptr_t ImageClassId() override { return TImage::ClassId(); }
    intptr_t TextClassId() override { return TText::ClassId(); }
    intptr_t TextEditClassId() override { return TTextEdit::ClassId(); }

    bool IsText(TWindow* window) override { return GetCast<TText>(window) != nullptr; }
    str GetText(TWindow* window) override {
        TText* text = GetCast<TText>(window);
        // GetText is virtual, so a text entry returns what was typed, not the masked or
        // caret-bearing display text.
        return text ? text->GetText() : str();
    }
    void SetText(TWindow* window, str const& text) override {
        // For a text entry this reaches its override, which also moves the caret to the end.
        if (TText* widget = GetCast<TText>(window)) widget->SetText(text);
    }

    bool IsImage(TWindow* window) override { return GetCast<TImage>(window) != nullptr; }
    void SetImageTexture(TWindow* window, std::shared_ptr<TTexture> const& texture, float scale) override {
        if (TImage* image = GetCast<TImage>(window)) image->SetTexture(texture, scale);
    }
    bool ImageHasTexture(TWindow* window) override {
        TImage* image = GetCast<TImage>(window);
        return image && image->GetTexture() != nullptr;
    }
    TWindow* NewLayerImage(std::shared_ptr<TTexture> const& texture, float scale, str const& name,
                           unsigned drawFlags, bool rotate) override {
        TImage* image = new TImage(true);
        image->SetName(name);
        image->SetDrawFlags(drawFlags);
        image->SetRotate(rotate);
        image->SetTexture(texture, scale);
        return image;
    }
};

}  // namespace

TWidgetAccess* EngineWidgets() {
    // Built on the first call and kept for the rest of the program, so callers must not delete the
    // pointer.
    static TEngineWidgets widgets;
    return &widgets;
}
