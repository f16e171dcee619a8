// TCredits: the credits screen's window. It lays a plain-text credits file out in three
// columns (left and right for the two parts of a "role | name" line, a full-width centre column
// for single lines; text in [brackets] in the header colour) and scrolls them upwards endlessly
// at a constant speed after an intro pause, on a backing of its own ("backcolor", clear when
// not given) so the picture behind does not show through the lines.
#pragma once

#include <cstdint>

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "windows/window.h"

class TTextGraphic;

// Appends one part of a credits line to out as marked-up text: blanks at both ends dropped,
// "[" and "]" turned into the header colour's font tags, a line feed last.
void CreditLine(str& out, char const* part, str const& headerColour);

QM_DECLARE_WINDOW_FACTORY(TCredits)

class TCredits : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TCredits)
public:
    ZR_DECLARE_AUTOREG
    enum EColumn { kLeft = 0, kRight = 1, kCentre = 2 };

    TCredits() = default;
    ~TCredits() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;

    TTextGraphic* GetColumn(EColumn column) const { return m_Columns[column]; }
    str const& GetHeaderColour() const { return m_HeaderColour; }
    int GetScrollLength() const { return m_ScrollLength; }
    // The scroll offset in pixels elapsedMs after the first drawing.
    float ScrollOffset(uint32_t elapsedMs) const;

private:
    void ReadCreditsFile(str columns[3]);
    void AddLine(str columns[3], char* line);

    TTextGraphic* m_Columns[3] = {nullptr, nullptr, nullptr};
    uint32_t m_StartTime = 0;
    int m_ScrollLength = 0;
    str m_Font;
    int m_FontSize = 16;
    int m_ColumnGap = 0;
    int m_Time = 0;
    int m_IntroPause = 0;
    int m_ColumnWidth = 0;
    TColor m_FontColour;
    TColor m_BackColour;
    str m_HeaderColour;
    str m_File;
};
