// Look-ups the front-end windows make in their dialogs: a child of a given class by name at any
// depth, setting a text child's text, showing or hiding a child, and the first of the buttons
// "button0", "button1", ... that is on.
#pragma once

#include "foundation/str.h"
#include "windows/window.h"

template <class T>
T* FindChildAs(TWindow* root, str const& name) {
    return root ? GetCast<T>(root->GetChildWindow(name, -1)) : nullptr;
}

// False when no text window of that name exists.
bool SetChildText(TWindow* root, str const& name, str const& text);
// Sets the child's enabled (shown) flag; a missing child is ignored.
void SetChildEnable(TWindow* root, str const& name, bool on);

// The index of the first "button%d" (0 to count - 1) that is a button in the on state; 0 when
// none is, or without a root.
int FirstButtonOn(TWindow* root, int count);
