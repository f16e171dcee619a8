// The front-end windows' look-ups.
#include "frontend/frontendwindows.h"

#include "ui/windowhelpers.h"
#include "widgets/button.h"
#include "widgets/text.h"

// Finds dialog children by name and tolerates a missing root or child, so a dialog may leave parts
// out.
bool SetChildText(TWindow* root, str const& name, str const& text) {
    TText* window = FindChildAs<TText>(root, name);
    if (!window) return false;
    window->SetText(text);
    return true;
}

void SetChildEnable(TWindow* root, str const& name, bool on) {
    if (root) SetWindowEnable(root->GetChildWindow(name, -1), on);
}

int FirstButtonOn(TWindow* root, int count) {
    for (int i = 0; i < count; ++i) {
        TButton* button = FindChildAs<TButton>(root, str::getFormatted("button%d", i));
        // A gap does not end the search: with button1 missing, button2 is still tried.
        if (button && button->IsOn()) return i;
    }
    return 0;
}
