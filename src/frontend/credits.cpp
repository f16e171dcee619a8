// The credits window.
#include "frontend/credits.h"

#include <cstring>

#include "engine/platform.h"
#include "files/qmfile.h"
#include "graphics/renderer.h"
#include "text/textgraphic.h"
#include "ui/windowhelpers.h"
#include "util/zrlog.h"
#include "windows/windowstyle.h"

// Turns a credits file into three text columns and scrolls them in a loop. Init reads the style,
// then the file, pads each column with blank lines and doubles its text. The columns receive the
// same number of line feeds, so their rows match and one scroll length serves all three. Draw
// derives the offset from the time passed, not from a count of frames, so a late frame does not
// slow the scroll.
QM_IMPLEMENT_WINDOW_CLASS(TCredits, TWindow)
ZR_IMPLEMENT_AUTOREG(TCredits, "TCredits")

namespace {

constexpr int kDefaultFontSize = 16;
constexpr int kLineBuffer = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Maps 0 to 1 onto 0 to 255, cutting the fraction: 0.5 gives 127.
int Channel(float value) { return int(value * 255.0f); }

}  // namespace

void CreditLine(str& out, char const* part, str const& headerColour) {
    size_t begin = 0;
    size_t end = std::strlen(part);
    while (begin < end && IsBlank(part[begin])) ++begin;
    while (end > begin && IsBlank(part[end - 1])) --end;
    // With header colour ffffffff, " [Art] " becomes <font color='ffffffff'>Art</font> and a line
    // feed.
    for (size_t i = begin; i < end; ++i) {
        if (part[i] == '[') out += str("<font color='") + headerColour + "'>";
        else if (part[i] == ']') out += "</font>";
        else out += part[i];
    }
    out += '\n';
}

TCredits::~TCredits() {
    for (TTextGraphic*& column : m_Columns) {
        if (column) TTextGraphic::Destroy(column);
        column = nullptr;
    }
}

void TCredits::Init(TWindowStyle& style) {
    TWindow::Init(style);
    m_Time = int(style.GetNumber("time", 0));
    m_IntroPause = int(style.GetNumber("intropause", 0));
    m_ColumnGap = int(style.GetNumber("columngap", 0));
    m_ColumnWidth = int(style.GetNumber("columnwidth", 0));
    m_Font = style.GetString("font", "");
    m_FontSize = int(style.GetNumber("fontsize", kDefaultFontSize));
    // The size is a divisor here and in Draw, so it must be at least 1.
    if (m_FontSize < 1) {
        LOGFAIL("TCredits: font size %d taken as %d\n", m_FontSize, kDefaultFontSize);
        m_FontSize = kDefaultFontSize;
    }
    m_FontColour = style.GetColor("fontcolor", TColor(1, 1, 1, 1));
    m_BackColour = style.GetColor("backcolor", TColor(0, 0, 0, 0));
    TColor header = style.GetColor("headercolor", TColor(1, 1, 1, 1));
    m_HeaderColour = str::getFormatted("%02x%02x%02x%02x", Channel(header.r), Channel(header.g), Channel(header.b),
                                       Channel(header.a));
    m_File = style.GetString("file", "");

    str columns[3];
    ReadCreditsFile(columns);
    int height = int(GetWindowHeight());
    // About a windowful of blank lines separates the end of the credits from their repeat: a
    // height of 600 at size 16 adds 37.
    for (str& column : columns)
        for (int i = 0; i < height / m_FontSize; ++i) column += '\n';

    // The centre column spans both side columns and the gap: a width of 300 and a gap of 20 give
    // 620.
    unsigned widths[3] = {unsigned(m_ColumnWidth), unsigned(m_ColumnWidth), unsigned(m_ColumnGap + 2 * m_ColumnWidth)};
    for (int i = 0; i < 3; ++i)
        m_Columns[i] = TTextGraphic::Create(columns[i] + columns[i], widths[i], unsigned(height), 1, m_Font.c_str(),
                                            unsigned(m_FontSize), m_FontColour);
    TRect bounds;
    if (m_Columns[kLeft]) {
        m_Columns[kLeft]->GetTextBounds(&bounds, 1.0f);
        // The text was doubled, so half its height is one full pass. Jumping back by that much
        // shows the same picture, which hides the loop's seam.
        m_ScrollLength = bounds.bottom / 2;
    }
    // Zero means not started; the first Draw sets the time, so loading does not use up the intro
    // pause.
    m_StartTime = 0;
    StartWindowAnimation(16, true, true, false);
}

void TCredits::ReadCreditsFile(str columns[3]) {
    TFile* file = qm_open(m_File.c_str(), kFileReadText);
    if (!file) {
        // The columns stay empty on failure, and Init goes on with blank lines alone.
        LOGFAIL("TCredits: cannot open credits file %s\n", m_File.c_str());
        return;
    }
    char line[kLineBuffer];
    while (char* end = qm_gets(file, line, kLineBuffer)) {
        // Only a line end is dropped: a last line without one keeps its last character.
        if (end > line && (end[-1] == '\n' || end[-1] == '\r')) end[-1] = '\0';
        AddLine(columns, line);
    }
    qm_close(file);
}

void TCredits::AddLine(str columns[3], char* line) {
    // Only the first bar splits the line; a later one stays in the right column's text. Writing
    // the terminator over it ends the left part in place.
    if (char* bar = std::strchr(line, '|')) {
        *bar = '\0';
        CreditLine(columns[kLeft], line, m_HeaderColour);
        CreditLine(columns[kRight], bar + 1, m_HeaderColour);
        // Each branch gives every column one line feed, which keeps the rows level.
        columns[kCentre] += '\n';
    } else {
        columns[kLeft] += '\n';
        columns[kRight] += '\n';
        CreditLine(columns[kCentre], line, m_HeaderColour);
    }
}

bool TCredits::OnTaskAnimate() {
    RedrawScreen();
    return true;
}

// A pass time of 0 does not scroll at all.
float TCredits::ScrollOffset(uint32_t elapsedMs) const {
    // This also keeps zero out of the modulus and the division below.
    if (m_Time <= 0) return 0.0f;
    // Comparing before subtracting holds the offset at 0 during the pause, and 64 bits leave room
    // for the product below.
    int64_t t = elapsedMs < uint32_t(m_IntroPause) ? 0 : int64_t(elapsedMs) - m_IntroPause;
    // With a time of 20000, a pause of 2000 and a length of 1000, 7000 ms gives 5000 * 1000 /
    // 20000 = 250 pixels, and so does 27000 ms, one pass later.
    return float((t % m_Time) * m_ScrollLength) / float(m_Time);
}

void TCredits::Draw() {
    uint32_t now = TPlatform::Timer();
    if (m_StartTime == 0) m_StartTime = now;
    float offset = ScrollOffset(now - m_StartTime);
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only after Begin2d has succeeded; otherwise this frame is skipped while the
    // scroll time runs on.
    if (!renderer || !renderer->Begin2d()) return;
    int width = int(GetWindowWidth());
    int height = int(GetWindowHeight());
    if (m_BackColour.a > 0) renderer->FillRect(TURect(0, 0, width, height), m_BackColour);
    // A width of 800 and a gap of 20 put the columns at 20, 410 and 20.
    int xs[3] = {m_ColumnGap, width / 2 + m_ColumnGap / 2, m_ColumnGap};
    for (int i = 0; i < 3; ++i) {
        if (!m_Columns[i]) continue;
        // The offset goes from pixels to multiples of the font size: 40 pixels at size 16 are 2.5.
        m_Columns[i]->SetScroll(offset / float(m_FontSize));
        m_Columns[i]->Draw(TRect(xs[i], -m_FontSize, xs[i] + width, height + m_FontSize), 1.0f, 0, 1.0f);
    }
    renderer->End2d();
}
