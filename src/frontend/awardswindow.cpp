// The awards browser.
#include "frontend/awardswindow.h"

#include "events/event.h"
#include "files/file.h"
#include "frontend/frontendwindows.h"
#include "graphics/texture.h"
#include "scene/scenestrings.h"
#include "settings/awardsmanager.h"
#include "ui/windowhelpers.h"
#include "util/zrlog.h"
#include "widgets/image.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"

QM_IMPLEMENT_WINDOW_CLASS(tAwardsWindow, zrWindow)
ZR_IMPLEMENT_AUTOREG(tAwardsWindow, "tAwardsWindow")

namespace {

char const* const kMissingLabel = "#####";
// The browser always offers this many places; those past the declared awards show "oops".
constexpr int kAwardPlaces = 12;
// An earned award shows "gfx/<name>" (or the generic medal when it has none of its own).
char const* const kEarnedGeneric = "gfx/award_generic";
char const* const kNotEarnedImage = "gfx/award_none";
// An award not yet earned shows its title faded, as its medal is grey: still to be won.
constexpr float kNotEarnedTitleAlpha = 0.45f;

// The scene strings' text of a label (the game's string table, line breaks fixed).
str LabelText(str const& label) { return fix_crs(FrontEndString(label)); }

// The text of label, or of the fallback label when the string tables do not know it.
str AwardText(str const& label, char const* fallback) {
    str text = LabelText(label);
    return text == kMissingLabel ? LabelText(fallback) : text;
}

str AwardImage(str const& name, bool earned) {
    if (!earned) return str(kNotEarnedImage);
    str own = str("gfx/") + name;
    return TFile::Exists(own + ".png") ? own : str(kEarnedGeneric);
}

// Shows or hides a child button; one hidden under the pointer forgets its rollover look.
void ShowButton(TWindow* dialog, char const* name, bool on) {
    TWindow* button = dialog ? dialog->GetChildWindow(name, -1) : nullptr;
    if (!button) return;
    if (!on) button->OnMouseLeave();
    SetWindowEnable(button, on);
}

}  // namespace

str GetAwardNameByIndex(int i) {
    tAwardDef const* def = i >= 0 ? gAwardsManager.GetAwardDef(i) : nullptr;
    return def ? def->name : str("oops");
}

tAwardsWindow::tAwardsWindow() { LOGIT("tAwardsWindow::tAwardsWindow(%p)\n", static_cast<void*>(this)); }

tAwardsWindow::~tAwardsWindow() {
    m_Globals.Release();
    LOGIT("tAwardsWindow::~tAwardsWindow(%p)\n", static_cast<void*>(this));
}

void tAwardsWindow::Init(TWindowStyle& style) {
    m_Globals.Bind("SendAwardMessage", this, &tAwardsWindow::SendAwardMessage);
    StartWindowAnimation(20, true, true, false);
    if (TModalWindow* modal = FindParentModal()) modal->SetDefaultFocus(this);
    m_AwardCount = kAwardPlaces;
    m_ActiveIndex = 0;
    zrWindow::Init(style);
}

void tAwardsWindow::PostChildrenInit(TWindowStyle& style) {
    zrWindow::PostChildrenInit(style);
    SetActiveItem(m_ActiveIndex);
}

void tAwardsWindow::SetActiveItem(int index) {
    LOGIT("tAwardsWindow::SetActiveItem(%d)\n", index);
    int last = m_AwardCount - 1;
    if (last <= 0) index = 0;
    else if (index < 0) index = 0;
    else if (index > last) index = last;
    m_ActiveIndex = index;
    SetActiveItem(GetAwardNameByIndex(index));
    ShowBrowseButtons(GetParent());
}

void tAwardsWindow::SetActiveItem(str name) {
    LOGIT("tAwardsWindow::SetActiveItem(%s)\n", name.c_str());
    m_ActiveName = name;
    RedrawScreen();
    str title = AwardText(name + "_title", "award_title_generic");
    bool earned = gAwardsManager.HasAward(name);
    str body = earned ? AwardText(name + "_body", "award_body_generic")
                      : AwardText(name + "_teaser", "award_teaser_generic");
    TWindow* dialog = GetParent();
    SetChildText(dialog, "item_body", body);
    SetChildText(dialog, "item_title", title);
    if (TText* shown = FindChildAs<TText>(dialog, "item_title")) shown->SetAlpha(earned ? 1.0f : kNotEarnedTitleAlpha);
    ShowPlace(dialog, AwardImage(name, earned));
}

// The picture ("item_image") and the place among all ("item_place", "3 / 12"), when the
// dialog has them.
void tAwardsWindow::ShowPlace(TWindow* dialog, str const& image) {
    if (TImage* picture = FindChildAs<TImage>(dialog, "item_image")) {
        if (std::shared_ptr<TTexture> texture = TTexture::Get(image, 0)) picture->SetTexture(texture, 1.0f);
    }
    SetChildText(dialog, "item_place", str::getFormatted("%d / %d", m_ActiveIndex + 1, m_AwardCount));
}

void tAwardsWindow::ShowBrowseButtons(TWindow* dialog) {
    ShowButton(dialog, "go_left", m_ActiveIndex > 0);
    ShowButton(dialog, "go_right", m_ActiveIndex < m_AwardCount - 1);
}

void tAwardsWindow::SendAwardMessage(str message) {
    if (message == "go_left") SetActiveItem(m_ActiveIndex - 1);
    else if (message == "go_right") SetActiveItem(m_ActiveIndex + 1);
    else SetActiveItem(message);
}

bool tAwardsWindow::OnKeyDown(char key, unsigned int) {
    LOGIT("tAwardsWindow::OnKeyDown(%d)\n", int(key));
    if (key == TEvent::kUp) {
        SetActiveItem(m_ActiveIndex - 1);
        return true;
    }
    if (key == TEvent::kDown) {
        SetActiveItem(m_ActiveIndex + 1);
        return true;
    }
    return false;
}

bool tAwardsWindow::OnMouseDown(TPoint const&) { return false; }

bool tAwardsWindow::OnMouseMove(TPoint const& point) { return zrWindow::OnMouseMove(point); }
