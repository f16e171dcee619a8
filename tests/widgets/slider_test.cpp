// The slider: value to thumb position, dragging and paging with their messages, the mouse
// capture, orientation and size from the description, and the rail drawn from three pieces.
#include <algorithm>

#include "widgets/image.h"
#include "widgets/slider.h"
#include "widgetfixture.h"

namespace {

// The tests build TSlider widgets from descriptions, drive them with SetValue or direct mouse
// calls, and watch four things: the thumb's rectangle, the thumb's texture, the manager's list of
// mouse listeners and the messages in script.received. A message is recorded as a number and the
// sender's name, such as "9:vol". The fixture's images have known sizes, from which the expected
// positions follow; the last tests read the drawn rail back and check the corners of its quads.
TColor const kGrey(100 / 255.0f, 150 / 255.0f, 200 / 255.0f, 1);

class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        AddImage("thumb.png", 20, 40);
        AddImage("roll.png", 20, 40, Solid(0, 255, 0));
        AddImage("thin.png", 16, 40);
        AddImage("top.png", 12, 10, Solid(255, 0, 0));
        AddImage("mid.png", 12, 4, Solid(0, 255, 0));
        AddImage("bot.png", 12, 10, Solid(0, 0, 255));
    }

    // A null parent does not make a parentless slider: sliders made this way do send messages. The
    // test that needs one without a parent creates it directly.
    TSlider* MakeSlider(std::string const& fields, TWindow* parent = nullptr) {
        return Make(new TSlider(), "{ name = 'vol', " + fields + " }", parent);
    }
    TSlider* Vertical() {
        return MakeSlider("w = 20, h = 200, sliderimage = 'thumb.png', sliderrollimage = 'roll.png'");
    }
    TPoint ThumbPos(TSlider* slider) {
        TRect const& r = slider->GetThumb()->GetRect();
        return TPoint(r.left, r.top);
    }
    // Being in the manager's listener list is what holding the mouse means in these tests.
    bool Listening(TWindow* window) {
        auto const& listeners = manager->GetMouseListeners();
        return std::find(listeners.begin(), listeners.end(), window) != listeners.end();
    }
    // Without a texture the name is empty: find gives npos, adding 4 wraps round to 3, and substr
    // returns an empty string.
    std::string ThumbImage(TSlider* slider) {
        auto const& texture = slider->GetThumb()->GetTexture();
        std::string name = texture ? texture->GetName().c_str() : "";
        return name.substr(0, name.find(".png") + 4);  // the handle adds the load options
    }
};

TEST_F(SliderTest, TheValueMapsOntoTheFreeLengthOfTheRail) {
    TSlider* slider = MakeSlider("w = 20, h = 200, yoffset = 3, sliderimage = 'thumb.png'");
    EXPECT_EQ(slider->GetWindowWidth(), 23u);  // the thumb's width and its offset
    // The thumb is 40 long on a rail of 200, so 160 are free: 0.5 gives 80 and 1.0 gives 160. The
    // offset acts across the rail and shows up as x = 3.
    slider->SetValue(0.5f, true);
    EXPECT_EQ(ThumbPos(slider), TPoint(3, 80));
    slider->SetValue(1.0f, true);
    EXPECT_EQ(ThumbPos(slider), TPoint(3, 160));
}

// Images a description leaves out are not looked for: even a file named by the bare extension
// (what an empty name would find) gives the slider no roll image and no rail.
TEST_F(SliderTest, ImagesLeftOutAreNotLookedFor) {
    AddImage(".png", 30, 40, Solid(0, 0, 255));
    TSlider* slider = MakeSlider("w = 20, h = 200, sliderimage = 'thumb.png'");
    EXPECT_EQ(slider->GetWindowWidth(), 20u);  // no rail piece widens it
    // The pointer is over the thumb, the place where a roll image would be shown.
    slider->OnMouseMove(TPoint(5, 5));
    EXPECT_NE(ThumbImage(slider), ".png");  // no roll image under the pointer
}

TEST_F(SliderTest, ValuesAreLimitedAndOnlyLoudChangesAreSent) {
    TSlider* slider = Vertical();
    struct Case {
        float set, stored;
    } const cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    for (Case const& c : cases) {
        slider->SetValue(c.set, true);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.stored);
    }
    // The second argument true changes the value silently; the call with false below sends one
    // message.
    EXPECT_TRUE(script.received.empty());
    slider->SetValue(0.5f, false);
    EXPECT_EQ(script.received, (std::vector<std::string>{"9:vol"}));
}

TEST_F(SliderTest, DraggingTheThumbFollowsThePointerOverTheWholeLength) {
    TSlider* slider = Vertical();
    EXPECT_TRUE(slider->OnMouseDown(TPoint(5, 5)));
    EXPECT_TRUE(Listening(slider));
    EXPECT_TRUE(slider->OnMouseMove(TPoint(5, 150)));
    // While dragging, the pointer is measured against the whole length, 150 / 200 = 0.75, and not
    // against the 160 the thumb can travel.
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
    EXPECT_EQ(ThumbImage(slider), "roll.png");
    EXPECT_TRUE(slider->OnMouseMove(TPoint(60, 260)));  // outside: still dragging
    // 260 / 200 is above 1 and is limited to 1. The point is also outside the 20 wide window, so
    // the drag relies on the mouse capture taken at the press.
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_TRUE(Listening(slider));
    EXPECT_TRUE(slider->OnMouseUp(TPoint(60, 260)));
    EXPECT_FALSE(Listening(slider));
    EXPECT_EQ(ThumbImage(slider), "thumb.png");
    // One "9" for each of the two moves that changed the value and a "10" for the release; the
    // press itself sends nothing.
    EXPECT_EQ(script.received, (std::vector<std::string>{"9:vol", "9:vol", "10:vol"}));
    EXPECT_FALSE(slider->OnMouseUp(TPoint(5, 5)));  // no drag any more
}

TEST_F(SliderTest, ClickingTheRailPagesWithoutMovingTheThumb) {
    TSlider* slider = Vertical();
    slider->SetValue(0.5f, true);  // thumb from 80 to 120
    // A click before the thumb sends "11" and one behind it "12". The slider only reports the
    // click: value and thumb stay put until someone calls SetValue.
    EXPECT_TRUE(slider->OnMouseDown(TPoint(5, 10)));
    EXPECT_TRUE(slider->OnMouseDown(TPoint(5, 190)));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(script.received, (std::vector<std::string>{"11:vol", "12:vol"}));
}

TEST_F(SliderTest, HoveringShowsTheRollImageAndLeavingWithoutADragLetsGo) {
    TSlider* slider = Vertical();
    // Hovering returns false, whereas a move during a drag returns true, but the mouse is captured
    // all the same.
    EXPECT_FALSE(slider->OnMouseMove(TPoint(5, 5)));
    EXPECT_EQ(ThumbImage(slider), "roll.png");
    EXPECT_TRUE(Listening(slider));
    // On the rail but off the thumb (0 to 40) the normal image returns, while the capture lasts
    // until the pointer leaves the window at x = 50.
    slider->OnMouseMove(TPoint(5, 100));
    EXPECT_EQ(ThumbImage(slider), "thumb.png");
    EXPECT_TRUE(Listening(slider));
    slider->OnMouseMove(TPoint(50, 100));
    EXPECT_FALSE(Listening(slider));
    // The pointer enters again so that OnMouseLeave has a roll image and a capture to undo.
    slider->OnMouseMove(TPoint(5, 5));
    EXPECT_TRUE(slider->OnMouseLeave());
    EXPECT_FALSE(Listening(slider));
    EXPECT_EQ(ThumbImage(slider), "thumb.png");
}

TEST_F(SliderTest, OrientationComesFromHsliderOrTheShape) {
    // The longer side decides unless hslider is given; an explicit 0 counts as given and makes
    // even a wide slider vertical.
    struct Case {
        char const* fields;
        bool horizontal;
    } const cases[] = {
        {"w = 200, h = 20", true},
        {"w = 20, h = 200", false},
        {"w = 200, h = 20, hslider = 0", false},
        {"w = 20, h = 200, hslider = 1", true},
    };
    for (Case const& c : cases) EXPECT_EQ(MakeSlider(c.fields)->IsHorizontal(), c.horizontal) << c.fields;
}

TEST_F(SliderTest, TheWidthAcrossIsTheWidestOfRailAndOffsetThumb) {
    TSlider* slider = MakeSlider(
        "w = 40, h = 200, railtop = 'top.png', railmid = 'mid.png', railbot = 'bot.png', "
        "sliderimage = 'thin.png', yoffset = -2");
    // The rail is 12 wide and the thumb 16 with an offset of 2, whose sign does not matter: the
    // larger of 12 and 18 replaces the description's 40. The length of 200 is kept.
    EXPECT_EQ(slider->GetWindowWidth(), 18u);
    EXPECT_EQ(slider->GetWindowHeight(), 200u);
}

TEST_F(SliderTest, ASliderWithoutAParentMovesButSendsNothing) {
    // No window adopts this slider, so the test deletes it itself.
    TSlider* slider = new TSlider();
    InitFrom(slider, "{ name = 'alone', w = 20, h = 200, sliderimage = 'thumb.png' }");
    slider->SetValue(1.0f, false);
    EXPECT_EQ(ThumbPos(slider), TPoint(0, 160));
    // The thumb is at 160 to 200, so this click on the rail would send a paging message if there
    // were a parent to receive it.
    slider->OnMouseDown(TPoint(5, 10));
    EXPECT_TRUE(script.received.empty());
    delete slider;
}

TEST_F(SliderTest, TheRailIsDrawnFromItsThreePiecesWithTheMiddleStretched) {
    // The end pieces keep their length of 10, so the middle one, only 4 long, has to fill 10 to
    // 190. Both green samples lie in that span, and 205 is past the end of the rail.
    TSlider* vertical = MakeSlider("w = 12, h = 200, railtop = 'top.png', railmid = 'mid.png', railbot = 'bot.png'");
    BeginFrame(kGrey);
    vertical->Draw();
    EXPECT_TRUE(ColourNear(Pixel(6, 5), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(6, 100), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(6, 150), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(6, 195), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Pixel(6, 205), 100, 150, 200));
    EndFrame();

    // The same upright images serve the horizontal rail: they are turned, their width of 12
    // becomes the rail's height, and y = 14 falls below it.
    TSlider* horizontal = MakeSlider("w = 200, h = 12, railtop = 'top.png', railmid = 'mid.png', railbot = 'bot.png'");
    BeginFrame(kGrey);
    horizontal->Draw();
    EXPECT_TRUE(ColourNear(Pixel(5, 6), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(100, 6), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(195, 6), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Pixel(100, 14), 100, 150, 200));
    EndFrame();
}

TEST_F(SliderTest, QuadsAreTurnedForAHorizontalRail) {
    TTransformedLitVert plain[6], turned[6];
    // The corner is 1 + 10 = 11 and 2 + 30 = 32. Turning swaps the extents but not the origin: 1 +
    // 30 = 31 and 2 + 10 = 12. The texture coordinates are divided by (2, 1), giving 0.5 and 1,
    // and the alpha is cut: 0.5 * 255 = 127.5 becomes 127.
    MakeQuad2d(plain, TVec2(1, 2), TVec2(10, 30), TVec2(0, 0), TVec2(2, 1), false, 0.5f);
    MakeQuad2d(turned, TVec2(1, 2), TVec2(10, 30), TVec2(0, 0), TVec2(2, 1), true, 0.5f);
    EXPECT_FLOAT_EQ(plain[4].pos.x, 11);  // corner (1, 1)
    EXPECT_FLOAT_EQ(plain[4].pos.y, 32);
    EXPECT_FLOAT_EQ(turned[4].pos.x, 31);
    EXPECT_FLOAT_EQ(turned[4].pos.y, 12);
    EXPECT_FLOAT_EQ(turned[1].pos.x, 1);  // corner (1, 0): the image's width runs down
    EXPECT_FLOAT_EQ(turned[1].pos.y, 12);
    EXPECT_FLOAT_EQ(plain[4].uv.x, 0.5f);  // only the used part of a padded surface
    EXPECT_FLOAT_EQ(plain[4].uv.y, 1.0f);
    EXPECT_EQ(plain[0].diffuse.Alpha(), 127);
    EXPECT_FLOAT_EQ(plain[0].pos.z, 0.1f);
}

}  // namespace
