// The scrolled window.
#include "ui/scrolledwindow.h"

#include <algorithm>

#include "lua/message.h"
#include "widgets/slider.h"
#include "widgets/text.h"
#include "windows/windowmessage.h"
#include "windows/windowstyle.h"

// Scrolls one child window by means of a slider. PostChildrenInit picks the content and creates
// the slider, whose messages then arrive in OnMessage. Paging and SetScroll only change the
// slider's value; the content moves when the slider reports that change and OnSliderChanged runs.
QM_IMPLEMENT_WINDOW_CLASS(TScrolledWindow, TWindow)
ZR_IMPLEMENT_AUTOREG(TScrolledWindow, "TScrolledWindow")

void TScrolledWindow::PostChildrenInit(TWindowStyle& style) {
    m_Content = nullptr;
    // The search comes before the new slider is adopted and skips sliders among the children;
    // without another child m_Content stays null and OnMessage handles nothing.
    for (TWindow* child : GetChildren()) {
        if (!::GetCast<TSlider>(child)) {
            m_Content = child;
            break;
        }
    }

    m_Slider = new TSlider();
    bool horizontal = style.GetBool("hslider", false);
    if (horizontal) {
        m_Slider->SetWindowSize(GetWindowWidth(), 0);
        AdoptChild(m_Slider, true);
        m_Slider->Init(style);
        m_Slider->SetWindowPos(0, int(GetWindowHeight()) - int(m_Slider->GetWindowHeight()));
    } else {
        m_Slider->SetWindowSize(0, GetWindowHeight());
        AdoptChild(m_Slider, true);
        m_Slider->Init(style);
        // The position is computed after Init because it needs the slider's final width, which was
        // passed in as 0.
        m_Slider->SetWindowPos(int(GetWindowWidth()) - int(m_Slider->GetWindowWidth()), 0);
    }
    m_Slider->SetName("slider");

    m_Snap = style.GetInt("snap", 4);
    TWindow::PostChildrenInit(style);
}

void TScrolledWindow::SetScroll(float a, float) {
    if (m_Slider) m_Slider->SetValue(a, false);
}

bool TScrolledWindow::OnMessage(TMessage* message) {
    // OnSliderChanged and OnPage use both pointers unchecked and rely on this test.
    if (!m_Content || !m_Slider) return false;
    switch (GetMessageType(message)) {
        case TMessage::kSliderValChanged:
            OnSliderChanged();
            return true;
        case TMessage::kSliderPageUp:
            return OnPage(message, false);
        case TMessage::kSliderPageDown:
            return OnPage(message, true);
        default:
            return false;
    }
}

void TScrolledWindow::OnSliderChanged() {
    unsigned int sliderHeight = m_Slider->GetWindowHeight();
    if (sliderHeight > 0) {
        // The snap distance in pixels becomes a fraction of the slider: 4 of 200 pixels is 0.02,
        // so values above 0.98 go to 1 and those below 0.02 to 0.
        float r = float(m_Snap) / float(sliderHeight);
        if (m_Slider->GetValue() > 1 - r) m_Slider->SetValue(1, true);
        else if (r > m_Slider->GetValue()) m_Slider->SetValue(0, true);
    }
    float value = m_Slider->GetValue();
    m_Content->SetScroll(value, 0);
    SubScrollV(value);
}

bool TScrolledWindow::OnPage(TMessage* message, bool down) {
    TText* text = ::GetCast<TText>(m_Content);
    // Content that is not a text does its own paging.
    if (!text) return m_Content->OnMessage(message);

    TRect bounds;
    text->GetTextBounds(&bounds);
    int lines = text->GetLineCount();
    // An empty text has no line height to page by.
    if (lines <= 0 || bounds.bottom <= 0) return true;
    float lineHeight = float(bounds.bottom) / float(lines);
    // A page is the share of lines that fit the window: a text 600 high with 30 lines has lines of
    // 20, a window of 200 shows 10, and the slider moves by a third.
    float page = (float(m_Content->GetWindowHeight()) / lineHeight) / float(lines);
    float value = m_Slider->GetValue() + (down ? page : -page);
    m_Slider->SetValue(std::clamp(value, 0.0f, 1.0f), false);
    return true;
}

void TScrolledWindow::SubScrollV(float v) {
    if (!m_Content) return;
    float contentHeight = float(m_Content->GetWindowHeight());
    float ownHeight = float(GetWindowHeight());
    // Content 500 high in a window of 200 has 300 hidden, so v = 0.5 puts it at -150 and v = 1
    // aligns the bottom edges. Content that fits stays at the top.
    if (contentHeight > ownHeight) m_Content->SetWindowPos(0, -int((contentHeight - ownHeight) * v));
    else m_Content->SetWindowPos(0, 0);
}
