// TTextOverlay: the renderer's statistics overlay text as the text layer draws it: a red text
// graphic of 512 by 512 pixels at 16 points, made on its first draw, at the top left. The renderer
// stands below the text layer and knows only TOverlayText and NewTextOverlay
// (graphics/renderer.h).
#include "graphics/renderer.h"
#include "text/textgraphic.h"

namespace {

class TTextOverlay : public TOverlayText {
public:
    TTextOverlay() = default;
    ~TTextOverlay() override { TTextGraphic::Destroy(mText); }
    TTextOverlay(TTextOverlay const&) = delete;
    TTextOverlay& operator=(TTextOverlay const&) = delete;

    void Draw(str const& text) override {
        if (!mText) mText = TTextGraphic::Create("", 512, 512, 0, nullptr, 16, TColor(1, 0, 0, 1));
        mText->SetText(text);
        mText->Draw(TVec2(0, 0), 512, 1.0f, 0, 1.0f);
    }

private:
    TTextGraphic* mText = nullptr;
};

}  // namespace

TOverlayText* NewTextOverlay() { return new TTextOverlay; }
