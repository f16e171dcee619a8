// The engine's widgets as buttons and the window script reach them.
#include "widgets/image.h"
#include "widgets/slider.h"
#include "widgets/text.h"
#include "widgets/textedit.h"
#include "widgets/widgetaccess.h"
#include "widgetfixture.h"

namespace {

using WidgetAccessTest = WidgetTest;

TEST_F(WidgetAccessTest, TheWindowTypesCreateTheEngineWidgets) {
    TWidgetAccess* widgets = TWidgetAccess::Get();
    struct Case {
        intptr_t id;
        char const* type;
    } const cases[] = {
        {widgets->ImageClassId(), "TImage"},
        {widgets->TextClassId(), "TText"},
        {widgets->TextEditClassId(), "TTextEdit"},
        {widgets->SliderClassId(), "TSlider"},
    };
    // Each id goes through the general window factory, and the type name shows which class came
    // out. These windows have no parent to own them, so the loop deletes them.
    for (Case const& c : cases) {
        TWindow* window = TWindow::CreateFromId(c.id);
        ASSERT_NE(window, nullptr) << c.type;
        EXPECT_STREQ(window->GetTypeName(), c.type);
        delete window;
    }
    TTextEdit entry;
    // An entry is a kind of text, so IsText accepts it as well. Code that must tell the two apart
    // needs a narrower check.
    EXPECT_TRUE(entry.IsKindOf(TText::ClassId()));
    EXPECT_TRUE(widgets->IsText(&entry));
    EXPECT_FALSE(widgets->IsImage(&entry));
}

TEST_F(WidgetAccessTest, TextsAndPicturesAreReadAndSetThroughTheAccess) {
    TWidgetAccess* widgets = TWidgetAccess::Get();
    TText* text = Make(new TText(), "{ w = 100, h = 20, label = 'old' }");
    widgets->SetText(text, "new");
    EXPECT_EQ(widgets->GetText(text), "new");

    AddImage("pic.png", 40, 20);
    // The layer gets no parent here, so the test owns it and deletes it at the end. The picture
    // must be registered first for the texture lookup to find it.
    TWindow* layer = widgets->NewLayerImage(TTexture::Get("pic.png", 0), 0.5f, "image1", 1, true);
    TImage* image = GetCast<TImage>(layer);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetName(), "image1");
    EXPECT_TRUE(image->GetFlags() & TWindow::kCachedLayer);
    EXPECT_EQ(image->GetDrawFlags(), 1u);
    EXPECT_EQ(image->GetWindowWidth(), 10u);  // turned: 20 x 40 at half scale
    EXPECT_EQ(image->GetWindowHeight(), 20u);
    EXPECT_TRUE(widgets->ImageHasTexture(image));
    // A null texture is allowed and empties the image, after which ImageHasTexture reports false.
    widgets->SetImageTexture(image, nullptr, 1.0f);
    EXPECT_FALSE(widgets->ImageHasTexture(image));
    delete layer;
}

}  // namespace
