// The slider widget: value and thumb position, paging and dragging, and the rail's drawing.
#include "widgets/slider.h"

#include <cmath>
#include <cstdlib>

#include "widgets/image.h"
#include "lua/message.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"
#include "windows/windowstyle.h"

namespace {

// The right and bottom edges lie outside, so rectangles that touch never share a point and an
// empty one contains none.
bool Inside(TRect const& r, TPoint const& p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// A slider may leave out any of its images; an absent one is asked for nowhere.
std::shared_ptr<TTexture> ImageNamed(str const& name) { return name.empty() ? nullptr : TTexture::Get(name, 0); }

}  // namespace

void MakeQuad2d(TTransformedLitVert* vertices, TVec2 position, TVec2 size, TVec2 extra, TVec2 uvScale, bool turned,
                float alpha) {
    // Two triangles that share the diagonal from the top-right to the bottom-left corner, as
    // fractions of width and height.
    static constexpr float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    float w = size.x + extra.x, h = size.y + extra.y;
    unsigned char a = static_cast<unsigned char>(int(255.0f * alpha));
    for (int i = 0; i < 6; ++i) {
        float ox = kCorners[i][0], oy = kCorners[i][1];
        TTransformedLitVert& v = vertices[i];
        if (turned) {
            v.pos = TVec3(position.x + oy * h, position.y + ox * w, 0.1f);
        } else {
            v.pos = TVec3(position.x + ox * w, position.y + oy * h, 0.1f);
        }
        v.rhw = 0.5f;
        v.diffuse = TColor32(255, 255, 255, a);
        v.specular = TColor32(0, 0, 0, 255);
        // uvScale is the stored texture size over the image size. An image 100 wide in a texture
        // 128 wide has 1.28, so u ends at 0.78 and the unused border is not drawn.
        v.uv = TVec2(ox / uvScale.x, oy / uvScale.y);
    }
}

QM_IMPLEMENT_WINDOW_CLASS(TSlider, TWindow)

TSlider::TSlider() : mThumb(new TImage(true)) {}

TSlider::~TSlider() {
    // Once adopted the thumb goes with the children.
    if (!mThumb->GetParent()) delete mThumb;
}

// --- geometry ---

unsigned TSlider::Length() const { return mHorizontal ? GetWindowWidth() : GetWindowHeight(); }

unsigned TSlider::ThumbLength() const {
    return mHorizontal ? mThumb->GetWindowWidth() : mThumb->GetWindowHeight();
}

// Gives the thumb's rectangle in the slider's own coordinates, the ones the mouse handlers get
// their points in. It is read from the thumb's window each time, so it follows every move made by
// UpdateSliderPos.
TRect TSlider::ThumbRect() const {
    TRect r;
    mThumb->GetClientRect(&r);
    TPoint topLeft(r.left, r.top), bottomRight(r.right, r.bottom);
    mThumb->ClientToParent(&topLeft);
    mThumb->ClientToParent(&bottomRight);
    return TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// Sets the size across the rail and leaves the length alone. It must run again after a change of
// rail, thumb, scale or offset. With a rail 20 wide, a thumb 24 across and an offset of -3 the
// result is max(20, 24 + 3) = 27.
void TSlider::SetSliderSize() {
    mCrossSize = 0;
    for (auto const* piece : {&mRailTop, &mRailMiddle, &mRailBottom}) {
        // The rail images are stored upright, so their width is the size across the rail for a
        // horizontal slider too.
        if (*piece) mCrossSize = std::max(mCrossSize, int(float((*piece)->GetWidth()) * mScale));
    }
    int thumbAcross = int(mHorizontal ? mThumb->GetWindowHeight() : mThumb->GetWindowWidth());
    mCrossSize = std::max(mCrossSize, thumbAcross + std::abs(mCrossOffset));
    if (mHorizontal) {
        SetWindowSize(GetWindowWidth(), unsigned(mCrossSize));
    } else {
        SetWindowSize(unsigned(mCrossSize), GetWindowHeight());
    }
}

void TSlider::UpdateSliderPos() {
    // The thumb travels over the length it leaves free: with a rail of 200 and a thumb of 20,
    // value 0.5 puts it at 90 and value 1 at 180, where its end meets the rail's end.
    int position = int((float(Length()) - float(ThumbLength())) * mValue);
    if (mHorizontal) {
        mThumb->SetWindowPos(position, mCrossOffset);
    } else {
        mThumb->SetWindowPos(mCrossOffset, position);
    }
}

// --- value ---

void TSlider::SetValue(float value, bool silent) {
    mValue = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // NaN fails both comparisons of the clamp and would pass through it. It can come from
    // OnMouseMove, which divides zero by zero when the client area has no length and the pointer
    // is at its start.
    if (std::isnan(value)) mValue = 0.0f;  // a position must come out of it
    UpdateSliderPos();
    if (!silent) Send(TMessage::kSliderValChanged);
}

// The message carries the slider's name, by which a parent can tell several sliders apart. Without
// a parent it is dropped.
void TSlider::Send(int type) {
    if (GetParent()) GetParent()->SendWindowMessage(NewWindowMessage(type, GetName()));
}

// --- textures ---

void TSlider::SetRailTexture(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> middle,
                             std::shared_ptr<TTexture> bottom) {
    mRailTop = std::move(top);
    mRailMiddle = std::move(middle);
    mRailBottom = std::move(bottom);
    SetSliderSize();
}

void TSlider::SetSliderTexture(std::shared_ptr<TTexture> thumb, std::shared_ptr<TTexture> roll) {
    mThumbTexture = std::move(thumb);
    mThumbRollTexture = std::move(roll);
    // The thumb's window takes its size from the texture here, and SetSliderSize below reads that
    // size, so the order matters.
    mThumb->SetTexture(mThumbTexture, mScale);
    if (!mThumb->GetParent()) AdoptChild(mThumb, true);
    SetSliderSize();
}

void TSlider::ShowThumbImage(bool roll) { mThumb->SetTexture(roll ? mThumbRollTexture : mThumbTexture, mScale); }

// --- description ---

void TSlider::Init(TWindowStyle& style) {
    TWindow::Init(style);
    // The description is read once; a second Init only runs the base class again and keeps value,
    // textures and direction.
    if (mInitialised) return;
    mInitialised = true;
    int w = int(style.GetNumber("w", 0));
    int h = int(style.GetNumber("h", 0));
    // The default of -1 marks a missing "hslider". The direction then comes from the shape: wider
    // than high is horizontal, and a square is vertical.
    if (style.GetNumber("hslider", -1) >= 0) {
        mHorizontal = style.GetBool("hslider", false);
    } else {
        mHorizontal = w > h;
    }
    str railTop = style.GetString("railtop", "");
    str railMiddle = style.GetString("railmid", "");
    str railBottom = style.GetString("railbot", "");
    str thumb = style.GetString("sliderimage", "");
    str roll = style.GetString("sliderrollimage", "");
    str name = style.GetString("name", "");
    float scale = float(style.GetNumber("scale", 1.0));
    mCrossOffset = int(style.GetNumber("yoffset", 0));
    // Silent, so the parent gets no change message for the starting value. The thumb has no
    // texture yet, so the position set here is provisional.
    SetValue(float(style.GetNumber("value", 0)), true);
    std::shared_ptr<TTexture> thumbTexture = ImageNamed(thumb);
    std::shared_ptr<TTexture> rollTexture = ImageNamed(roll);
    SetName(name);
    // The scale must be in place before the textures are set, because both the thumb's size and
    // the size across the rail are computed from it.
    mScale = scale;
    std::shared_ptr<TTexture> bottom = ImageNamed(railBottom);
    std::shared_ptr<TTexture> middle = ImageNamed(railMiddle);
    std::shared_ptr<TTexture> top = ImageNamed(railTop);
    SetRailTexture(top, middle, bottom);
    SetSliderTexture(thumbTexture, rollTexture);
    // Places the thumb again now that its real length is known.
    UpdateSliderPos();
    if (!mThumb->GetParent()) {
        AdoptChild(mThumb, true);
        SetSliderSize();
    }
}

// --- mouse ---

void TSlider::Listen(TWindow* window, bool listen) {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) return;
    if (listen) {
        manager->AddMouseListener(window);
    } else {
        manager->RemoveMouseListener(window);
    }
}

// A press on the thumb starts a drag and registers the slider as a mouse listener; a press
// elsewhere only sends a page message and leaves the value as it is. With a vertical thumb from 90
// to 110, a press at 150 sends page-down and one at 40 page-up.
bool TSlider::OnMouseDown(TPoint const& point) {
    TRect thumb = ThumbRect();
    if (Inside(thumb, point)) {
        mDragging = 1;
        Listen(this, true);
        return true;
    }
    // Points on the thumb are already dealt with, so comparing with its near edge is enough to
    // tell the two sides apart.
    bool after = mHorizontal ? point.x >= thumb.left : point.y >= thumb.top;
    Send(after ? TMessage::kSliderPageDown : TMessage::kSliderPageUp);
    return true;
}

bool TSlider::OnMouseMove(TPoint const& point) {
    ShowThumbImage(mDragging || Inside(ThumbRect(), point));
    TRect client;
    GetClientRect(&client);
    // The slider listens while the pointer is over it or a drag is running, and otherwise stops
    // and goes back to the normal thumb image.
    if (Inside(client, point) || mDragging) {
        Listen(this, true);
    } else {
        Listen(this, false);
        ShowThumbImage(false);
    }
    if (!mDragging) return false;
    // The value is the pointer's share of the whole length, not of the free length. At 150 of 200
    // it is 0.75, which puts a thumb of 20 at 135, still under the pointer. A pointer beyond
    // either end gives a value outside 0 to 1, which SetValue clamps.
    float value = mHorizontal ? float(point.x - client.left) / float(client.right - client.left)
                              : float(point.y - client.top) / float(client.bottom - client.top);
    SetValue(value, false);
    return true;
}

bool TSlider::OnMouseUp(TPoint const& point) {
    if (!mDragging) return false;
    mDragging = 0;
    ShowThumbImage(Inside(ThumbRect(), point));
    TRect client;
    GetClientRect(&client);
    // During a drag the slider kept listening outside its own area; with the drag over, that has
    // to end here.
    if (!Inside(client, point)) {
        Listen(this, false);
        ShowThumbImage(false);
    }
    // Sent after the drag flag is cleared, so a parent that asks IsDragging while handling the
    // message gets false.
    Send(TMessage::kSliderMouseUp);
    return true;
}

// Leaving in the middle of a drag changes nothing: the slider keeps listening and the drag lasts
// until OnMouseUp.
bool TSlider::OnMouseLeave() {
    if (!mDragging) {
        ShowThumbImage(false);
        Listen(this, false);
    }
    return true;
}

// --- drawing ---

int TSlider::BuildTexture(TTexture& texture, int offset, TTransformedLitVert* vertices, bool middle) {
    TVec2 size(float(texture.GetWidth()), float(texture.GetHeight()));
    TVec2 uvScale(1.0f, 1.0f);
    TPoint internal = texture.GetInternalSize();
    // A texture may be stored larger than its image. This must be worked out before the middle
    // piece is stretched below, as it compares with the true image size; the zero test avoids a
    // division by zero.
    if (unsigned(internal.x) != texture.GetWidth() && texture.GetWidth()) uvScale.x = float(internal.x) / size.x;
    if (unsigned(internal.y) != texture.GetHeight() && texture.GetHeight()) uvScale.y = float(internal.y) / size.y;
    // Centres the piece across the rail: 20 wide in a size of 30 starts at 5.
    int across = (mCrossSize - int(texture.GetWidth())) / 2;
    TVec2 position = mHorizontal ? TVec2(float(offset), float(across)) : TVec2(float(across), float(offset));
    if (middle) {
        float top = mRailTop ? float(mRailTop->GetHeight()) : 0.0f;
        float bottom = mRailBottom ? float(mRailBottom->GetHeight()) : 0.0f;
        // The middle piece fills what the ends leave: a length of 200 with ends of 10 each gives
        // 180. The length is y even for a horizontal slider, because MakeQuad2d does the turning.
        size.y = float(Length()) - top - bottom;
    }
    MakeQuad2d(vertices, position, size, TVec2(0.0f, 0.0f), uvScale, mHorizontal, mRailAlpha);
    return int(size.y);
}

void TSlider::Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    bool began = renderer->Begin2d();
    TTransformedLitVert vertices[6];
    TVertexSet set(vertices, 6);
    renderer->SetBlendMode(TRenderer::kBlendNormal);
    // Turning a quad swaps x and y, which reverses the winding of its triangles, so culling by
    // winding would drop the rail in one of the two directions.
    renderer->SetCullMode(TRenderer::kCullNone);
    int offset = 0;
    // The pieces must come in this order, since each starts where the one before ended. With ends
    // of 10 on a length of 200 they start at 0, 10 and 190; an absent piece takes no room.
    for (auto const* piece : {&mRailTop, &mRailMiddle, &mRailBottom}) {
        if (!*piece) continue;
        offset += BuildTexture(**piece, offset, vertices, piece == &mRailMiddle);
        renderer->SetTexture(*piece);
        renderer->DrawVertices(TRenderer::kDrawTriangles, set);
    }
    if (began) renderer->End2d();
}
